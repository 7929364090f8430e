// The decisions of start-up: which screen comes first and which follows from the end code of
// the one before, from what the application object found before the first screen. The start-up
// screen runs the steps; this keeps their order and conditions apart from the widgets.
#pragma once

#include "custom/CustomizationFiles.h"

namespace velotrix {

enum class StartupStep {
    StorageMessage,  // the token store cannot be read: message with Exit, then the end
    NotValidMessage, // the installed customization fails the DTD: message with Back
    Agreement,       // first run: the end-user agreement
    Customize,       // no valid customization: the customize screen
    Home,            // the home screen
    End,             // start-up is over; the process ends with startupExitCode
};

struct StartupFacts {
    bool storeLoaded = true;
    CustomizationStatus customization = CustomizationStatus::Loaded;
    bool firstRun = false;
};

// The process's exit code when start-up ends the usual way.
inline constexpr int startupExitCode = 0;
// The process's exit code when the user left with Exit on an activation screen: the home
// screen passed that screen's end code 4 down to start-up.
inline constexpr int leftByExitCode = 4;

// The exit code once start-up is over, from its last step and that step's end code:
// leftByExitCode when the home screen ended with 4, startupExitCode on every other end
// (Decline, Exit on the storage message or the customize screen, the home screen closed).
int startupExitCodeAfter(StartupStep lastStep, int lastEndCode);

StartupStep firstStartupStep(const StartupFacts& facts);

// The step after step ended with endCode. A screen closed by the system (endcode::closed) ends
// start-up wherever it happens, as the close chain ends every open screen.
StartupStep nextStartupStep(StartupStep step, int endCode, const StartupFacts& facts);

// Whether the agreement's end code accepts it, so that the first-run marker is deleted: every
// code but Decline (endcode::exit) and a close by the system.
bool agreementAccepted(int endCode);

} // namespace velotrix
