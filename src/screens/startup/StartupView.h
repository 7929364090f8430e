// The start-up screen: a plain screen at the bottom of the stack whose first paint runs the
// start-up flow once (StartupFlow.h): the storage message, the customization message, the
// end-user agreement with the deletion of the first-run marker, the customize screen, and the
// home screen. It then ends with 4. It never ends the process itself: its opener (the program's
// main) ends it with exitCode() once exec() has returned (4 after Exit on an activation screen).
#pragma once

#include "screens/startup/StartupFlow.h"
#include "shell/ScreenBase.h"

#include <functional>

namespace velotrix {

class Application;

// Opens the home screen modally over parent and returns its end code.
using HomeOpener = std::function<int(Application& app, QWidget* parent)>;

// The application's home screen, TabBarView.
int openHomeScreen(Application& app, QWidget* parent);

class StartupView : public ScreenBase {
    Q_OBJECT

public:
    // The home screen is TabBarView.
    explicit StartupView(Application& app, QWidget* parent = nullptr);
    // For tests: openHome opens the home screen.
    StartupView(Application& app, HomeOpener openHome, QWidget* parent = nullptr);

    // The exit code of the process once start-up is over: 4 when the user left the home screen
    // with Exit on an activation screen, 0 on every other way it ends.
    int exitCode() const { return startupExitCodeAfter(m_lastStep, m_lastEndCode); }
    // The last step run and its screen's end code; StartupStep::End before the flow ran.
    StartupStep lastStep() const { return m_lastStep; }
    int lastEndCode() const { return m_lastEndCode; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void runFlow();
    int runStep(StartupStep step);

    Application& m_app;
    HomeOpener m_openHome;
    bool m_flowStarted = false;
    StartupStep m_lastStep = StartupStep::End;
    int m_lastEndCode = endcode::left;
};

} // namespace velotrix
