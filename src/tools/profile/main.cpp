// velotrix-profile: checks a customization profile the way the application accepts it, shows
// what a profile changes, and makes the identifier a profile needs for its server. It needs
// Qt Core only; the screens' pictures are velotrix-preview's.
#include "Commands.h"
#include "Output.h"

#include <QCoreApplication>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A raw string, so the backslash sequences in the text are printed as typed and the line breaks
// are part of the output. The commands described here need to match those dispatched in main.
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

  identifier HOST
      The identifier (VELOTRIXID) for profiles served by HOST, made with the provider
      constant this tool was built with. Output: identifier.

  --dtd DTD   the DTD to check against (velotrix.dtd next to this program, else the
              one installed in share/velotrix/xml)
  --help      this text
)";

} // namespace

int main(int argc, char** argv) {
    using namespace velotrix::profile;
    // Falls back to an empty command when no argument was given, so argv[1] is not read past the
    // arguments. The view points into argv's own characters, which outlive it.
    const std::string_view command = argc >= 2 ? argv[1] : "";
    // The executable's directory, where the shipped DTD lies, needs the application object.
    QCoreApplication application(argc, argv);
    // Must come before args is built: argv + 2 would lie beyond argv + argc if the command were
    // missing.
    if (argc < 2) {
        return usageError("no command given");
    }
    const std::vector<std::string> args(argv + 2, argv + argc);
    // Looks for --help after the command and before any dispatch, so "check --help" prints the
    // usage instead of running the check, and it works after an unknown command too.
    for (const std::string& arg : args) {
        if (arg == "--help") {
            std::fputs(USAGE, stdout);
            return EXIT_RAN;
        }
    }
    // args starts after the command, so the loop above does not see a --help given in the
    // command's place.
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
    // Recognised only to point the user to the other program; it ends as a usage error and renders
    // nothing.
    if (command == "preview") {
        return usageError("preview is a program of its own: velotrix-preview FILE --out DIR");
    }
    if (command == "identifier") {
        return runIdentifier(args);
    }
    // Reached when no command matched. The view is copied into a std::string because it cannot be
    // appended to one directly with +.
    return usageError("unknown command " + std::string(command));
}
