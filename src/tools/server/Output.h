// The output conventions of velotrix-server: name=value lines or CSV on standard output,
// one line per error on standard error; exit code 0 when the command ran, 1 when it failed,
// 2 for a usage error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velotrix::tools {

constexpr int EXIT_DONE = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

void printValue(std::string_view name, std::string_view value);
// "velotrix-server: message (see velotrix-server --help)"; returns EXIT_USAGE.
int usageError(std::string_view message);
// "velotrix-server: message"; returns EXIT_FAILED.
int failure(std::string_view message);

// A CSV field: quoted (with doubled quotes) when it holds a comma, a quote or a line break.
std::string csvField(std::string_view value);

// UTC seconds since 1970 as 2026-01-31T12:00:00Z.
std::string isoTime(int64_t seconds);
// 2026-01-31T12:00:00Z, 2026-01-31 (midnight UTC) or seconds since 1970.
std::optional<int64_t> parseTime(std::string_view text);

int64_t unixNow();

// Removes every word equal to flag (an option without a value); true when there was one.
bool takeFlag(std::vector<std::string>& words, std::string_view flag);

} // namespace velotrix::tools
