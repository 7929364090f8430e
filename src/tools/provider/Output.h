// The output conventions of the command-line tools: name=value lines on standard output,
// one line per error on standard error, exit code 2 for a usage error.
#pragma once

#include <string_view>

namespace velotrix::tools {

constexpr int EXIT_RAN = 0;
constexpr int EXIT_USAGE = 2;

void printValue(std::string_view name, std::string_view value);
void printValue(std::string_view name, long long value);

// Prints "velotrix-provider: message" and a pointer to --help; returns EXIT_USAGE.
int usageError(std::string_view message);

} // namespace velotrix::tools
