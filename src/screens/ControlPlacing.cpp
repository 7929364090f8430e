/*
 * Gives existing controls a new rectangle and font without creating them again. A choice entry
 * goes through the same path as a plain text and then gets its background and frame renewed.
 */
#include "screens/ControlPlacing.h"

#include "shell/ScreenBase.h"
#include "ui/CaptionPainting.h"
#include "ui/ChoiceEntry.h"
#include "ui/StaticText.h"

#include <QWidget>

namespace velotrix {

void placeText(StaticText& control, QRect rect, const StyleCache& styles, StyleSlot slot) {
    control.setGeometry(rect);
    // Starts from the control's current style, not a fresh one of the slot, because
    // setCaptionStyle sets the whole style and would otherwise lose the colour and alignment.
    CaptionStyle style = control.captionStyle();
    setCaptionFont(style, styles, slot);
    control.setCaptionStyle(style);
}

void placeField(QWidget& field, QRect rect, const QFont& font) {
    field.setGeometry(rect);
    field.setFont(font);
}

void placeChoice(ChoiceEntry& entry, QRect rect, const ScreenBase& screen) {
    placeText(entry, rect, screen.environment().styles, StyleSlot::Menu);
    entry.setSourceBackground(screen.backgroundBitmap());
    // Drawn after the new background is set, and with the state the entry already has, so placing
    // does not change the selection.
    entry.drawState(entry.isDrawnSelected());
}

} // namespace velotrix
