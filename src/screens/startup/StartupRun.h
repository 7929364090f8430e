// The application's run from its object to the end of start-up: what the program's main does
// once Qt and the application object exist.
#pragma once

#include "screens/startup/StartupView.h"

#include <QString>
#include <functional>

namespace velotrix {

class Application;

// The process's exit code when the token store is held by another instance (or its lock
// cannot be made): nothing but the reason was shown.
inline constexpr int storeUnavailableExitCode = 1;

// Receives the reason a start is refused before it is shown (the program writes it to
// standard error).
using RefusalReport = std::function<void(const QString& reason)>;

// Prepares the application (Application::prepare). Refused: reports app.lockMessage(), shows
// it on the message screen with Exit and returns storeUnavailableExitCode. Otherwise runs the
// start-up screen to its end and returns its exit code (StartupView::exitCode).
int startApplication(Application& app, const HomeOpener& openHome,
                     const RefusalReport& report = {});

} // namespace velotrix
