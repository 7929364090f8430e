// velotrix-profile: checks a customization profile the way the application accepts it, shows
// what a profile changes, and makes the identifier a profile needs for its server.
#include "Commands.h"
#include "Output.h"

#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* USAGE = R"(usage: velotrix-profile COMMAND [ARGUMENTS] [OPTIONS]

Results are name=value lines on standard output; in values taken from a profile a
backslash, line feed, carriage return and tab are written \\, \n, \r and \t. Errors go to
standard error with exit code 2.

  check FILE --host HOST [--dtd DTD]
      Runs the application's acceptance check of a downloaded profile on a copy of FILE, as
      if it had been downloaded from HOST: well-formed XML, a supported targetOS and
      dtdVersion, valid against the DTD, a good static vector when offline activation is
      enabled, and a VELOTRIXID made for HOST.
      Output: result (accepted or rejected), message (the text the application shows;
      empty when accepted), detail (the XML library's first report, if any).

  dump FILE [--dtd DTD]
      Loads a copy of FILE as the application does at start-up and lists what it changes.
      Output: status (0 loaded, 1 not valid against the DTD, 2 missing or not well-formed),
      parseCode (0, or 1 to 3 for a static vector whose length is wrong, that is not
      hexadecimal, or that is empty: start-up goes on with what was read before it),
      detail, then every setting that differs from the built-in default, for example
      onlineActivation.url.authority, signatureFields.DTF1.maxLength, onlineNewsUrls.1.path,
      label.DefaultSectionTitle.color (red,green,blue), text.VelotrixTitle, borderColor.

  preview FILE --out DIR [--dtd DTD]
      Renders the screens under the profile's customization to PNG files in DIR, at the
      handset's size (480x640) and at 240x320, so that the branding can be seen without a
      handset: every screen of the application (<ScreenId>[-<mode>]-<W>x<H>.png, the token
      screens with a token of the profile's type activated in a scratch store), the message
      screen in each soft key set with and without a host code
      (ResultView-<set>[-hostcode]-<W>x<H>.png), and the title bar (TitleBar-<W>x<H>.png).
      The profile's pictures are read from the images folder beside FILE. Runs without a
      display. Output: one file line per picture, then pictures (their number).

  identifier HOST
      The identifier (VELOTRIXID) for profiles served by HOST, made with the provider
      constant this tool was built with. Output: identifier.

  --dtd DTD   the DTD to check against (velotrix.dtd next to this program)
  --help      this text
)";

} // namespace

int main(int argc, char** argv) {
    using namespace velotrix::profile;
    const std::string_view command = argc >= 2 ? argv[1] : "";
    // The executable's directory, where the shipped DTD lies, needs the application object;
    // the preview draws widgets, without a display.
    std::unique_ptr<QCoreApplication> application;
    if (command == "preview") {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        application = std::make_unique<QApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    if (argc < 2) {
        return usageError("no command given");
    }
    const std::vector<std::string> args(argv + 2, argv + argc);
    for (const std::string& arg : args) {
        if (arg == "--help") {
            std::fputs(USAGE, stdout);
            return EXIT_RAN;
        }
    }
    if (command == "--help" || command == "help") {
        std::fputs(USAGE, stdout);
        return EXIT_RAN;
    }
    if (command == "check") {
        return runCheck(args);
    }
    if (command == "dump") {
        return runDump(args);
    }
    if (command == "preview") {
        return runPreview(args);
    }
    if (command == "identifier") {
        return runIdentifier(args);
    }
    return usageError("unknown command " + std::string(command));
}
