// The command line of the velotrix program.
#pragma once

#include <QSize>
#include <QString>
#include <string>
#include <vector>

namespace velotrix::app {

struct ProgramOptions {
    bool help = false;
    QString appDirectory; // absolute; empty for the directory of the executable
    QSize clientSize;     // empty for the default size
    std::string error;    // one line for the user when the words are not a valid command line
};

// words: the arguments after the program name. Options: --app-dir DIR (an existing directory),
// --size WxH (see shell/ClientSize.h), --help; each at most once, nothing else.
ProgramOptions parseProgramOptions(const std::vector<std::string>& words);

extern const char usageText[];

} // namespace velotrix::app
