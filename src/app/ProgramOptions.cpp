/*
 * Turns the words after the program name into checked options. A first pass looks for --help, then
 * tools::CommandLine splits the remaining words, and the directory and size values are checked in
 * that order. The first problem ends the parse with its message in error, so a caller looks at
 * help and error before it uses the other fields.
 */
#include "ProgramOptions.h"

#include "commandline/CommandLine.h"
#include "shell/ClientSize.h"

#include <QDir>
#include <QFileInfo>

namespace velotrix::app {

const char usageText[] = R"(usage: velotrix [--app-dir DIR] [--size WxH]

Starts the token application: the end-user agreement on the first run, then the home screen.

  --app-dir DIR   the application directory, holding Velotrix.ini, eula.txt, tmp.txt (the
                  first-run marker), xml/VELOTRIX.xml with xml/velotrix.dtd and images/;
                  default: for an installed program the user's own, made on the first
                  start ($XDG_DATA_HOME/velotrix, ~/.local/share/velotrix), otherwise the
                  directory of this program
  --size WxH      the size of the screens' client area in pixels, without the soft-key bar,
                  each side from 120 to 4096; default 480x640
  --help          this text

Keys: F1 and F2 press the left and right soft keys, F5 is the device's action key (Next).
)";

ProgramOptions parseProgramOptions(const std::vector<std::string>& words) {
    ProgramOptions result;
    std::vector<std::string> rest;
    for (const std::string& word : words) {
        // Help wins wherever it stands, even after a wrong word or in the place of a value, as in
        // "--app-dir --help". It is taken out here because CommandLine::parse wants a value after
        // each option.
        if (word == "--help") {
            result.help = true;
            return result;
        }
        rest.push_back(word);
    }
    const std::optional<tools::CommandLine> line =
        tools::CommandLine::parse(rest, {"app-dir", "size"}, result.error);
    if (!line)
        return result;
    if (!line->positionals().empty()) {
        result.error = "unexpected argument: " + line->positionals().front();
        return result;
    }
    if (const std::optional<std::string> dir = line->option("app-dir")) {
        const QFileInfo info(QString::fromLocal8Bit(*dir));
        if (!info.isDir()) {
            result.error = "--app-dir: no such directory: " + *dir;
            return result;
        }
        // Stored absolute and without "." or ".." parts: started in /home/u, "./app/../data"
        // becomes /home/u/data.
        result.appDirectory = QDir::cleanPath(info.absoluteFilePath());
    }
    if (const std::optional<std::string> size = line->option("size")) {
        const std::optional<QSize> parsed = parseClientSize(QString::fromStdString(*size));
        if (!parsed) {
            result.error = "--size: expected WxH with each side from " +
                           std::to_string(minClientSide) + " to " + std::to_string(maxClientSide) +
                           ", got " + *size;
            return result;
        }
        result.clientSize = *parsed;
    }
    return result;
}

} // namespace velotrix::app
