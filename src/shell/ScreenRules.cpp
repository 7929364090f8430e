/*
 * Fixed lookups and pixel sums for laying out a screen, with no state kept between calls. The
 * soft-key bar's height follows from the width alone, so screenSizeFor and clientSizeIn undo each
 * other: a 480 x 640 client area gets a 48-pixel bar and a 688-pixel screen, which splits back
 * into 640 and 48.
 */
#include "shell/ScreenRules.h"

#include "navigation/Navigation.h"

#include <algorithm>

namespace velotrix {

std::optional<TextKey> commandCaptionKey(int commandId) {
    switch (commandId) {
    case command::next:
        return TextKey::CommonTextOK;
    case command::exit:
        return TextKey::CommonTextExit;
    case command::back:
        return TextKey::CommonTextBack;
    case command::done:
        return TextKey::CommonTextDone;
    case command::accept:
        return TextKey::CommonTextAccept;
    case command::decline:
        return TextKey::CommonTextDecline;
    default:
        // SoftKeyBar::addCommand makes no item for a number without a caption.
        return std::nullopt;
    }
}

StyleSlot staticColorRole(int controlId) {
    switch (controlId) {
    case 1024:
    case 1066:
        return StyleSlot::OutputMessage;
    case 1056:
        return StyleSlot::BottomMessage;
    case 1057:
        return StyleSlot::TextMessage;
    default:
        return StyleSlot::Label;
    }
}

int titleBarHeight(int titleFontHeight) {
    return std::max(titleFontHeight, 28) + 6;
}

int softKeyBarHeight(int clientWidth) {
    // Integer division: widths up to 249 get the minimum.
    return std::max(clientWidth / 10, 24);
}

QSize screenSizeFor(QSize client) {
    return {client.width(), client.height() + softKeyBarHeight(client.width())};
}

QSize clientSizeIn(QSize windowSize) {
    return {windowSize.width(),
            std::max(windowSize.height() - softKeyBarHeight(windowSize.width()), 0)};
}

} // namespace velotrix
