#include "shell/ClientSize.h"

#include "shell/ScreenRules.h"

#include <algorithm>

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

QSize fitClientSize(QSize requested, QSize available, QMargins frame) {
    const int freeWidth = available.width() - frame.left() - frame.right();
    const int freeHeight = available.height() - frame.top() - frame.bottom();
    const auto fits = [&](QSize client) {
        return client.width() <= freeWidth &&
               client.height() + softKeyBarHeight(client.width()) <= freeHeight;
    };
    if (requested.isEmpty() || fits(requested)) {
        return requested;
    }
    // The largest width, one pixel at a time from the proportional estimate, whose
    // proportional height fits with its soft-key bar.
    const double byWidth = static_cast<double>(freeWidth) / requested.width();
    const double byHeight = static_cast<double>(freeHeight) /
                            (requested.height() + softKeyBarHeight(requested.width()));
    int width = static_cast<int>(requested.width() * std::min({byWidth, byHeight, 1.0})) + 1;
    for (; width > minClientSide; --width) {
        const int height = static_cast<int>(static_cast<long long>(requested.height()) * width /
                                            requested.width());
        if (height >= minClientSide && fits(QSize(width, height))) {
            return QSize(width, height);
        }
    }
    const int height =
        std::max(minClientSide, static_cast<int>(static_cast<long long>(requested.height()) *
                                                 minClientSide / requested.width()));
    return QSize(minClientSide, height);
}

} // namespace velotrix
