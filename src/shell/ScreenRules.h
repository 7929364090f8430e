// The plain rules of the screen base: soft key captions, the text colour role of static
// controls, the heights of the title row and the soft-key bar, and how a window's size splits
// into the client area and that bar.
#pragma once

#include "custom/CustomCatalog.h"
#include "ui/StyleCache.h"

#include <QSize>
#include <optional>

namespace velotrix {

// The catalogue text of a soft key command (1200 ... 1205), or nullopt for any other number.
std::optional<TextKey> commandCaptionKey(int commandId);

// The section style a static control's text is drawn in: 1024 and 1066 the output message,
// 1056 the bottom message, 1057 the text message, any other the label.
StyleSlot staticColorRole(int controlId);

// max(titleFontHeight, 28) + 6 pixels.
int titleBarHeight(int titleFontHeight);

// The height of the soft-key bar under the client area: a tenth of the client width, at least
// 24 pixels.
int softKeyBarHeight(int clientWidth);

// A screen's whole size: the client area with the soft-key bar for its width under it.
QSize screenSizeFor(QSize client);
// The client area a window of windowSize leaves above the soft-key bar for its width (never a
// negative height), so that client area and bar fill the window.
QSize clientSizeIn(QSize windowSize);

} // namespace velotrix
