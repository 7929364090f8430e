// The output conventions of velotrix-token: name=value lines on standard output (UTF-8, with
// control characters escaped), one line per error on standard error, and the exit codes.
#pragma once

#include <QString>
#include <string_view>

namespace velotrix::tokentool {

constexpr int EXIT_RAN = 0;         // the operation ran; its result is in the output
constexpr int EXIT_UNAVAILABLE = 1; // the token store is locked or cannot be loaded, or the
                                    // customization the command needs is not usable
constexpr int EXIT_USAGE = 2;       // bad arguments or input; nothing was run

// Backslash, line feed, carriage return and tab become \\, \n, \r and \t; any other control
// character (a zero byte of an empty serial number, for one) becomes \xNN.
QString escapeValue(const QString& text);

void printValue(std::string_view name, const QString& value);
void printValue(std::string_view name, long long value);
void printFlag(std::string_view name, bool value); // yes or no

// Prints "velotrix-token: message" on standard error.
void printError(const QString& message);
// Prints "velotrix-token: message (see velotrix-token --help)"; returns EXIT_USAGE.
int usageError(const QString& message);
// Prints "velotrix-token: message"; returns EXIT_USAGE (input that the screens would refuse).
int inputError(const QString& message);
// Prints "velotrix-token: message"; returns EXIT_UNAVAILABLE.
int unavailable(const QString& message);

} // namespace velotrix::tokentool
