// Runs the built vtkc program and captures what it printed.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vtkc::test {

struct VtkcRun {
    int exitCode = -1; // the exit status, or 128 + signal number when the program was killed
    std::string out;
    std::string err;

    // The name=value lines of standard output, in order.
    std::vector<std::pair<std::string, std::string>> lines() const;
    // The names of those lines, in order.
    std::vector<std::string> names() const;
    // The value of the line with that name; fails the test when there is none.
    std::string value(std::string_view name) const;
};

// Starts vtkc with these arguments (no shell in between), waits for it, collects its output.
VtkcRun runVtkc(const std::vector<std::string>& arguments);

} // namespace vtkc::test
