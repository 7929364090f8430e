/*
 * Creates labels and input fields on the screen's client widget, styled from its shared style
 * cache. A label comes before its field, because the field takes its accessible name from the
 * label's text at creation.
 */
#include "shell/FormControls.h"

#include "shell/ScreenBase.h"
#include "ui/CaptionPainting.h"
#include "ui/InputField.h"
#include "ui/StaticText.h"

namespace velotrix {

StaticText* addLabelText(ScreenBase& screen, const QString& text, QRect rect, int controlId) {
    auto* label = new StaticText(text, rect, screen.client(), controlId);
    label->setCaptionStyle(captionStyleOf(screen.environment().styles, StyleSlot::Label));
    screen.addControlBrush(controlId);
    return label;
}

InputField* addInputField(ScreenBase& screen, QRect rect, int controlId, const StaticText& label) {
    const StyleCache& styles = screen.environment().styles;
    auto* field = new InputField(rect, screen.client(), controlId, styles);
    field->setAccessibleName(label.text());
    field->setFont(styles.font(StyleSlot::TextField));
    // The brush is registered under this identifier first, since the next line fetches it by the
    // same identifier.
    screen.addControlBrush(controlId);
    field->setBackgroundBrush(screen.controlBrush(controlId));
    return field;
}

} // namespace velotrix
