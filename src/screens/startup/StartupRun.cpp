/*
 * Prepares the application, then either shows why it cannot start or runs the start-up screen, and
 * returns the exit code of that branch.
 */
#include "screens/startup/StartupRun.h"

#include "screens/ResultView.h"
#include "screens/startup/StartupMessages.h"
#include "shell/Application.h"

namespace velotrix {

int startApplication(Application& app, const HomeOpener& openHome, const RefusalReport& report) {
    if (!app.prepare()) {
        // The report is optional, and calling an empty std::function throws.
        if (report)
            report(app.lockMessage());
        const ScreenEnvironment& env = app.screenEnvironment();
        showMessage(env, storeUnavailableMessage(env.catalogue, app.lockMessage()));
        return storeUnavailableExitCode;
    }
    StartupView startup(app, openHome);
    startup.exec();
    return startup.exitCode();
}

} // namespace velotrix
