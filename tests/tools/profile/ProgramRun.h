// Runs a built program and captures what it printed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velotrix::test {

struct ProgramRun {
    int exitCode = -1; // the exit status, or 128 + signal number when the program was killed
    std::string out;
    std::string err;

    // True when standard output has a name=value line with that name.
    bool has(std::string_view name) const;
    // The value of the first line with that name; fails the test when there is none.
    std::string value(std::string_view name) const;
    // The names of the name=value lines, in order.
    std::vector<std::string> names() const;
};

// Starts program with these arguments (no shell in between), waits for it.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments);

} // namespace velotrix::test
