// Runs a built program and captures what it printed.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velotrix::test {

struct RunOptions {
    std::string input; // written to standard input, which is then closed
    // Set in the program's environment on top of this process's own, replacing same names.
    std::vector<std::pair<std::string, std::string>> environment;
};

struct ProgramRun {
    int exitCode = -1; // the exit status, or 128 + signal number when the program was killed
    std::string out;
    std::string err;

    // The name=value lines of standard output, in order; a line without '=' has an empty value.
    std::vector<std::pair<std::string, std::string>> lines() const;
    // The names of those lines, in order.
    std::vector<std::string> names() const;
    // True when standard output has a line with that name.
    bool has(std::string_view name) const;
    // The value of the first line with that name; fails the test when there is none.
    std::string value(std::string_view name) const;
};

// Starts program with these arguments (no shell in between), waits for it, collects its output.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const RunOptions& options = {});

} // namespace velotrix::test
