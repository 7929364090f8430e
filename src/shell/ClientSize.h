// The size of the client area chosen on the command line ("--size WxH"), in pixels, without
// the soft-key bar.
#pragma once

#include <QSize>
#include <QString>
#include <optional>

namespace velotrix {

// Bounds of each side: smaller windows cannot show a title row and one line of text, larger
// ones fit no screen the application is meant for.
inline constexpr int minClientSide = 120;
inline constexpr int maxClientSide = 4096;

// "WxH": two decimal numbers (ASCII digits only, no sign, no blanks) joined by 'x' or 'X',
// each within [minClientSide, maxClientSide]. Anything else: nullopt.
std::optional<QSize> parseClientSize(const QString& text);

} // namespace velotrix
