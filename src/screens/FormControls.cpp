/*
 * Creates the labels and input fields of a form on the screen's client area and registers a
 * control brush with the screen for each control id. A label comes before its field, since the
 * field takes its accessible name from the label.
 */
#include "screens/FormControls.h"

#include "shell/ScreenBase.h"
#include "ui/CStaticEx.h"
#include "ui/CaptionPainting.h"
#include "ui/InputField.h"

namespace velotrix {

CStaticEx* addLabelText(ScreenBase& screen, const QString& text, QRect rect, int controlId) {
    auto* label = new CStaticEx(text, rect, screen.client(), controlId);
    label->setCaptionStyle(captionStyleOf(screen.environment().styles, StyleSlot::Label));
    screen.addControlBrush(controlId);
    return label;
}

InputField* addInputField(ScreenBase& screen, QRect rect, int controlId, const CStaticEx& label) {
    const StyleCache& styles = screen.environment().styles;
    auto* field = new InputField(rect, screen.client(), controlId, styles);
    field->setAccessibleName(label.text());
    field->setFont(styles.font(StyleSlot::TextField));
    // The brush has to be registered under this id before controlBrush asks for it just below.
    screen.addControlBrush(controlId);
    field->setBackgroundBrush(screen.controlBrush(controlId));
    return field;
}

// Splits a row into a field and a square as high as the row at its right end. QRect::right() is
// the last pixel inside, hence the + 1: a row at x 3, 200 wide and 30 high gives a field over
// 3-172 and a square from 173.
RevealPlaces revealPlaces(QRect row) {
    const int side = row.height();
    QRect field = row;
    field.setWidth(row.width() - side);
    return {field, QRect(field.right() + 1, field.top(), side, side)};
}

} // namespace velotrix
