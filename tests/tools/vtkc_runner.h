// Runs the built vtkc program and captures what it printed.
#pragma once

#include "ProgramRun.h"

#include <string>
#include <vector>

namespace vtkc::test {

using VtkcRun = velotrix::test::ProgramRun;

// Starts vtkc with these arguments (no shell in between), waits for it, collects its output.
inline VtkcRun runVtkc(const std::vector<std::string>& arguments) {
    return velotrix::test::runProgram(VTKC_PROGRAM, arguments);
}

} // namespace vtkc::test
