/*
 * Formats everything the tool prints and pairs each kind of error with its exit code. Both other
 * value printers end in the text overload of printValue, so the escaping there applies to every
 * value line and keeps each on a single line. The error helpers return their code, which lets a
 * caller print and return in one statement.
 */
#include "ToolOutput.h"

#include <cstdio>
#include <string>

namespace velotrix::tokentool {

QString escapeValue(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        // Doubled so that the output stays unambiguous: a real backslash followed by n prints as
        // \\n, a line feed as \n.
        case u'\\':
            escaped += QStringLiteral("\\\\");
            break;
        case u'\n':
            escaped += QStringLiteral("\\n");
            break;
        case u'\r':
            escaped += QStringLiteral("\\r");
            break;
        case u'\t':
            escaped += QStringLiteral("\\t");
            break;
        default:
            // Two hexadecimal digits always suffice here: 0x1B becomes \x1b and 0x7F becomes \x7f.
            if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
                escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            } else {
                escaped += c;
            }
        }
    }
    return escaped;
}

void printError(const QString& message) {
    std::fprintf(stderr, "velotrix-token: %s\n", message.toUtf8().constData());
}

void printValue(std::string_view name, const QString& value) {
    // escapeValue has turned a zero byte into \x00, so fputs does not stop early at it.
    const std::string line =
        std::string(name) + "=" + escapeValue(value).toUtf8().toStdString() + "\n";
    std::fputs(line.c_str(), stdout);
}

void printValue(std::string_view name, long long value) {
    printValue(name, QString::number(value));
}

void printFlag(std::string_view name, bool value) {
    printValue(name, value ? QStringLiteral("yes") : QStringLiteral("no"));
}

int usageError(const QString& message) {
    printError(message + QStringLiteral(" (see velotrix-token --help)"));
    return EXIT_USAGE;
}

int inputError(const QString& message) {
    printError(message);
    return EXIT_USAGE;
}

int unavailable(const QString& message) {
    printError(message);
    return EXIT_UNAVAILABLE;
}

} // namespace velotrix::tokentool
