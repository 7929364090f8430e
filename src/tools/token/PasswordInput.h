// Where velotrix-token reads passwords: never from the command line (other users of the
// machine can read it), but from the terminal with echo off, or one line at a time from
// standard input (--password-stdin). Lines are UTF-8; a final carriage return is dropped.
#pragma once

#include <QString>
#include <optional>

namespace velotrix::tokentool {

class PasswordInput {
public:
    explicit PasswordInput(bool fromStandardInput) : m_fromStandardInput(fromStandardInput) {}

    // Reads the next password; prompt is shown on the terminal only. nullopt, with error set,
    // when standard input has no more lines or no terminal can be opened.
    std::optional<QString> read(const QString& prompt, QString& error);

private:
    bool m_fromStandardInput;
};

} // namespace velotrix::tokentool
