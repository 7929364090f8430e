/*
 * Formats the lines the commands print and maps failures to exit codes. Values go to standard
 * output and errors to standard error, so the two can be redirected apart.
 */
#include "Output.h"

#include <cstdio>
#include <string>

namespace velotrix::profile {

namespace {

// Only a view: the text given to setProgramName must outlive every later error line, as a string
// literal does.
std::string_view currentProgram = "velotrix-profile";

void printError(std::string_view message, std::string_view suffix) {
    std::string line = std::string(programName()) + ": ";
    line.append(message).append(suffix).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace

void setProgramName(std::string_view name) {
    currentProgram = name;
}

std::string_view programName() {
    return currentProgram;
}

void printValue(std::string_view name, std::string_view value) {
    std::string line(name);
    line.push_back('=');
    line.append(value).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stdout);
}

// Escaping the backslash itself keeps the result reversible: a line feed becomes \n, while a
// backslash followed by n becomes \\n. Other bytes, including those of UTF-8 sequences, pass
// unchanged.
std::string escapeValue(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\t':
            escaped += "\\t";
            break;
        default:
            escaped.push_back(c);
        }
    }
    return escaped;
}

int usageError(std::string_view message) {
    printError(message, " (see " + std::string(programName()) + " --help)");
    return EXIT_USAGE;
}

int inputError(std::string_view message) {
    printError(message, "");
    return EXIT_USAGE;
}

} // namespace velotrix::profile
