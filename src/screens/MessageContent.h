// What the message screen shows: set by its caller before it is shown.
#pragma once

#include "custom/UrlSpec.h"
#include "navigation/Navigation.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

namespace velotrix {

struct MessageContent {
    QString title;
    UrlSpec image;                // the title bar picture (a catalogue image entry)
    int fallbackPicture = 0;      // the built-in picture drawn when the image file cannot be loaded
    std::optional<QString> label; // first row; an error message goes here
    std::optional<QString> value; // second row; a computed code
    std::optional<QString> bottomText;
    // The host-code rows are shown when hostCodeLabel is set.
    std::optional<QString> hostCodeLabel;
    QString hostCodeValue;
    SoftKeySet softKeys = SoftKeySet::Back;
    // Ends the screen as Back after displayMilliseconds (the token's result display time,
    // TokenSettings::resultDisplayMilliseconds). At 0 the screen does not close itself: a
    // code must never vanish unseen.
    bool selfClosing = false;
    int displayMilliseconds = 0;

    bool hasHostCode() const { return hostCodeLabel.has_value(); }
};

// The rows of the message screen in client coordinates.
struct MessageRows {
    QRect label;
    QRect value;
    QRect hostCodeLabel; // empty without a host code
    QRect hostCodeValue; // empty without a host code
    QRect bottom;
};

// The title bar takes titleBarHeight pixels from the top; the bottom row, textMessageHeight + 6
// high, lies along the bottom edge. The space between is shared equally by two rows (four with
// a host code), each starting 3 pixels below the one before it (the first 3 pixels below the
// title bar); what the integer division leaves over stays unused above the bottom row.
MessageRows messageRows(QSize client, int titleBarHeight, int textMessageHeight, bool hostCode);

// The soft keys of a set, left first; the right one is 0 when the set has one key.
struct SoftKeys {
    int left;
    int right;
};
SoftKeys softKeysOf(SoftKeySet set);

// The end code of a soft key command on the message screen, whatever the set shows: Back 1,
// Done 2, Next 3, Exit 4; 0 for any other command.
int messageEndCode(int commandId);

} // namespace velotrix
