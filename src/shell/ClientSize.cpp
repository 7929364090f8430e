#include "shell/ClientSize.h"

namespace velotrix {

namespace {

// A side's digits as a number, or nullopt when they are not all ASCII digits or out of bounds.
std::optional<int> sideOf(QStringView digits) {
    // More digits than the largest bound has cannot be in bounds (and cannot overflow below).
    if (digits.isEmpty() || digits.size() > 4)
        return std::nullopt;
    int value = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < minClientSide || value > maxClientSide)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<QSize> parseClientSize(const QString& text) {
    const qsizetype cross = text.indexOf(QLatin1Char('x'), 0, Qt::CaseInsensitive);
    if (cross < 0)
        return std::nullopt;
    const std::optional<int> width = sideOf(QStringView(text).left(cross));
    const std::optional<int> height = sideOf(QStringView(text).mid(cross + 1));
    if (!width || !height)
        return std::nullopt;
    return QSize(*width, *height);
}

} // namespace velotrix
