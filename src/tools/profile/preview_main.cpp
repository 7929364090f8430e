// velotrix-preview: renders the screens under a customization profile to pictures, without a
// display. A program of its own so that the checking tool need not load the GUI libraries.
#include "Commands.h"
#include "Output.h"

#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* USAGE = R"(usage: velotrix-preview FILE --out DIR [--dtd DTD]

Renders the screens under the profile's customization to PNG files in DIR, at the handset's
size (480x640) and at 240x320, so that the branding can be seen without a handset: every
screen of the application (<ScreenId>[-<mode>]-<W>x<H>.png, the token screens with a token
of the profile's type activated in a scratch store), the message screen in each soft key set
with and without a host code (ResultView-<set>[-hostcode]-<W>x<H>.png), and the title bar
(TitleBar-<W>x<H>.png). The profile's pictures are read from the images folder beside FILE.
Runs without a display.

Results are name=value lines on standard output: one file line per picture, then pictures
(their number). Errors go to standard error with exit code 2.

  --dtd DTD   the DTD to check against (velotrix.dtd next to this program, else the
              one installed in share/velotrix/xml)
  --help      this text
)";

} // namespace

int main(int argc, char** argv) {
    using namespace velotrix::profile;
    setProgramName("velotrix-preview");
    // The preview draws widgets, without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& arg : args) {
        if (arg == "--help") {
            std::fputs(USAGE, stdout);
            return EXIT_RAN;
        }
    }
    return runPreview(args);
}
