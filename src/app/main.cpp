// velotrix: the token application. Reads its options, prepares the application object over
// the desktop's clipboard and link opener, and runs the start-up screen, which leads to the
// end-user agreement and the home screen.
#include "ProgramOptions.h"
#include "navigation/Navigation.h"
#include "platform/DesktopLinkOpener.h"
#include "platform/FirstPaintExit.h"
#include "platform/InstalledDirectories.h"
#include "platform/SystemClipboard.h"
#include "screens/startup/StartupRun.h"
#include "shell/Application.h"
#include "shell/ClientSize.h"
#include "shell/ScreenBase.h"
#include "ui/KeptPictures.h"

#include <QApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int exitUnavailable = 1;
constexpr int exitUsage = 2;

// The whole window, soft keys included, fits the display's free area.
QSize fittedClientSize(QSize requested) {
    const QScreen* display = QGuiApplication::primaryScreen();
    return display == nullptr
               ? requested
               : velotrix::fitClientSize(requested, display->availableGeometry().size());
}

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
    // Ties the windows to the installed desktop entry (its name and icon).
    QGuiApplication::setDesktopFileName(QStringLiteral(VELOTRIX_APP_ID));
    // The start-up screen only leads to the first screen the user sees (the applications menu,
    // the activation choice, the agreement or a message), so its own paint does not count.
    const FirstPaintExit benchmarkExit([](const QObject& painted) {
        // Every screen is a child of the one window: the paint counts when it is of a screen
        // (or a control on one) other than the start-up screen.
        for (const auto* widget = qobject_cast<const QWidget*>(&painted); widget != nullptr;
             widget = widget->parentWidget()) {
            if (const auto* screen = qobject_cast<const ScreenBase*>(widget)) {
                return screen->screenId() != ScreenId::StartupView;
            }
        }
        return false;
    });
    // An installed program keeps what it writes in the user's own directory.
    const AppDirectoryChoice directory =
        parsed.appDirectory.isEmpty()
            ? defaultAppDirectory()
            : AppDirectoryChoice{AppDirectory(parsed.appDirectory), QString()};
    if (!directory.directory) {
        std::fprintf(stderr, "velotrix: %s\n", directory.error.toLocal8Bit().constData());
        return exitUnavailable;
    }
    // The built-in pictures as rendered by the start before, in the user's cache.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty())
        keepRenderedPicturesIn(cache + QStringLiteral("/velotrix/pictures"));
    DesktopLinkOpener opener;
    SystemClipboard clipboard;
    ApplicationOptions options{
        *directory.directory,
        fittedClientSize(parsed.clientSize.isEmpty() ? defaultClientSize : parsed.clientSize),
        QString()};
    Application application(std::move(options), clipboard, opener);

    return startApplication(application, openHomeScreen, [](const QString& reason) {
        std::fprintf(stderr, "velotrix: %s\n", reason.toLocal8Bit().constData());
    });
}
