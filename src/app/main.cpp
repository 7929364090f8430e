// velotrix: the token application. Reads its options, prepares the application object over
// the desktop's clipboard and link opener, and runs the start-up screen, which leads to the
// end-user agreement and the home screen.
#include "ProgramOptions.h"
#include "platform/DesktopLinkOpener.h"
#include "platform/FirstPaintExit.h"
#include "platform/SystemClipboard.h"
#include "screens/startup/StartupRun.h"
#include "shell/Application.h"

#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int exitUsage = 2;

} // namespace

int main(int argc, char** argv) {
    using namespace velotrix;
    // Parsed before Qt starts, so that --help and usage errors need no display.
    const app::ProgramOptions parsed =
        app::parseProgramOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.help) {
        std::fputs(app::usageText, stdout);
        return 0;
    }
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "velotrix: %s (see velotrix --help)\n", parsed.error.c_str());
        return exitUsage;
    }

    // Qt sees no arguments: every word was one of ours.
    int qtArgc = 1;
    QApplication qt(qtArgc, argv);
    const FirstPaintExit benchmarkExit;
    DesktopLinkOpener opener;
    SystemClipboard clipboard;
    ApplicationOptions options{parsed.appDirectory.isEmpty() ? AppDirectory::ofExecutable()
                                                             : AppDirectory(parsed.appDirectory),
                               parsed.clientSize.isEmpty() ? defaultClientSize : parsed.clientSize,
                               QString()};
    Application application(std::move(options), clipboard, opener);

    return startApplication(application, openHomeScreen, [](const QString& reason) {
        std::fprintf(stderr, "velotrix: %s\n", reason.toLocal8Bit().constData());
    });
}
