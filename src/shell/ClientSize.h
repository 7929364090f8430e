// The size of the client area chosen on the command line ("--size WxH"), in pixels, without
// the soft-key bar.
#pragma once

#include <QMargins>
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

// What a window manager's frame typically takes around the window, so that the whole window
// can be made to fit before it is first shown (the real frame is only known afterwards).
inline constexpr QMargins typicalWindowFrame{8, 40, 8, 8};

// The client area to use for requested on a display whose free area is available: requested
// when the whole window (client area, soft-key bar under it, frame around it) fits, else
// requested scaled down with its proportions kept until it does, never below minClientSide a
// side.
QSize fitClientSize(QSize requested, QSize available, QMargins frame = typicalWindowFrame);

} // namespace velotrix
