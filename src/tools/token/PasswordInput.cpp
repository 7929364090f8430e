/*
 * Gets one password per call, either from the controlling terminal with echo off or as the next
 * line of standard input. Both ways share readLine for the bytes and lineToText for the
 * conversion, and differ in the prompt and the error text.
 */
#include "PasswordInput.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace velotrix::tokentool {

namespace {

QString lineToText(std::string line) {
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

// Reads byte by byte and so takes nothing beyond the line feed. A buffered read could swallow the
// next line, which a later call needs as the second password.
std::optional<std::string> readLine(int fd) {
    std::string line;
    char c = 0;
    while (true) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n <= 0) {
            // End of input or a read error ends the line. Text without a final line feed still
            // counts, while an empty line returns "" and not nullopt.
            return line.empty() ? std::nullopt : std::optional<std::string>(line);
        }
        if (c == '\n') {
            return line;
        }
        line.push_back(c);
    }
}

// Echo is switched off while the line is read and restored afterwards.
std::optional<QString> readFromTerminal(const QString& prompt, QString& error) {
    // The terminal is opened by name, so the prompt works even when standard input is redirected.
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) {
        error = QStringLiteral("no terminal to read the password from; use --password-stdin");
        return std::nullopt;
    }
    const QByteArray promptBytes = prompt.toUtf8();
    (void)::write(tty, promptBytes.constData(), static_cast<size_t>(promptBytes.size()));
    termios saved{};
    const bool isTerminal = ::tcgetattr(tty, &saved) == 0;
    if (isTerminal) {
        termios silent = saved;
        // Only echo is cleared, so the terminal's line editing keeps its setting.
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(tty, TCSAFLUSH, &silent);
    }
    std::optional<std::string> line = readLine(tty);
    if (isTerminal) {
        ::tcsetattr(tty, TCSAFLUSH, &saved);
    }
    (void)::write(tty, "\n", 1);
    ::close(tty);
    if (!line) {
        error = QStringLiteral("no password was typed");
        return std::nullopt;
    }
    return lineToText(std::move(*line));
}

} // namespace

std::optional<QString> PasswordInput::read(const QString& prompt, QString& error) {
    if (!m_fromStandardInput) {
        return readFromTerminal(prompt, error);
    }
    std::optional<std::string> line = readLine(STDIN_FILENO);
    if (!line) {
        error = QStringLiteral("standard input has no line for the password");
        return std::nullopt;
    }
    return lineToText(std::move(*line));
}

} // namespace velotrix::tokentool
