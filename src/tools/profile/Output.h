// The output conventions of velotrix-profile: name=value lines on standard output, one line
// per error on standard error, exit code 0 when the command ran and 2 when it could not (bad
// arguments, or an input file that cannot be read).
#pragma once

#include <string>
#include <string_view>

namespace velotrix::profile {

constexpr int EXIT_RAN = 0;
constexpr int EXIT_USAGE = 2;

// The name that error lines start with: the running program's (velotrix-profile unless the
// program sets another).
void setProgramName(std::string_view name);
std::string_view programName();

// value is written as given; texts from a profile go through escapeValue first.
void printValue(std::string_view name, std::string_view value);

// A text as one output line: backslash, line feed, carriage return and tab become \\, \n, \r
// and \t.
std::string escapeValue(std::string_view text);

// Prints "<program>: message (see <program> --help)"; returns EXIT_USAGE.
int usageError(std::string_view message);
// Prints "<program>: message" (a file that cannot be read or written); returns
// EXIT_USAGE.
int inputError(std::string_view message);

} // namespace velotrix::profile
