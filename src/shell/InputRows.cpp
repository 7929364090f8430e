/*
 * Builds and lays out a column of label and field rows below a given widget. Adding a row and
 * placing all rows again both take their rectangles from formRows, with the same width, heights
 * and top, so a row lands in the same place either way. Positions are computed from the current
 * geometry and styles at each call, so place() must run again after these change.
 */
#include "shell/InputRows.h"

#include "shell/FormControls.h"
#include "shell/ScreenBase.h"
#include "ui/FormRows.h"
#include "ui/InputField.h"
#include "ui/RevealToggle.h"
#include "ui/StaticText.h"

namespace velotrix {

InputRows::InputRows(ScreenBase& screen, const QWidget& above, int revealGap)
    : m_screen(screen), m_above(above), m_revealGap(revealGap) {}

// Deletes just the reveal toggles; labels and fields are left alone. Rows without a toggle hold
// null, which delete accepts.
InputRows::~InputRows() {
    for (const InputRow& row : m_rows) {
        delete row.reveal;
    }
}

int InputRows::top() const {
    // QRect's bottom() is the last row inside the rectangle: y 10 with height 20 gives 29, so the
    // first free row is 30.
    return m_above.geometry().bottom() + 1;
}

int InputRows::labelHeight() const {
    return m_screen.environment().styles.height(StyleSlot::Label);
}

int InputRows::fieldHeight() const {
    return m_screen.environment().styles.height(StyleSlot::TextField);
}

const InputRow& InputRows::add(const InputRowSpec& spec) {
    // Counts the new row too: with two rows present, three are laid out and the last is taken.
    // Existing rows are not moved.
    const int count = static_cast<int>(m_rows.size()) + 1;
    const FormRow place = formRows(m_screen.environment().clientSize.width(), top(), labelHeight(),
                                   fieldHeight(), count)
                              .back();
    InputRow row;
    row.label = addLabelText(m_screen, spec.label, place.label, spec.labelId);
    const RevealPlaces split = revealPlaces(place.field, m_revealGap);
    const bool reveals = spec.revealId != 0;
    row.field =
        addInputField(m_screen, reveals ? split.field : place.field, spec.fieldId, *row.label);
    // A field with a toggle is masked even when the spec does not ask for it.
    if (spec.masked || reveals) {
        row.field->setMasked(true);
    }
    // A negative length leaves the field's limit untouched; 0 is still applied as a limit.
    if (spec.maxLength >= 0) {
        row.field->setLengthLimit(spec.maxLength);
    }
    if (spec.digitsOnly) {
        row.field->allowDigitsOnly();
    }
    if (reveals) {
        row.reveal = new RevealToggle(*row.field, split.reveal, m_screen.client(), spec.revealId);
    }
    m_rows.push_back(row);
    return m_rows.back();
}

void InputRows::place() {
    const StyleCache& styles = m_screen.environment().styles;
    const std::vector<FormRow> places =
        formRows(m_screen.environment().clientSize.width(), top(), labelHeight(), fieldHeight(),
                 static_cast<int>(m_rows.size()));
    for (std::size_t index = 0; index < m_rows.size(); ++index) {
        const InputRow& row = m_rows[index];
        const FormRow& place = places[index];
        // Edits a copy of the label's current style, so whatever setCaptionFont does not change is
        // kept.
        CaptionStyle style = row.label->captionStyle();
        setCaptionFont(style, styles, StyleSlot::Label);
        row.label->setCaptionStyle(style);
        row.label->setGeometry(place.label);

        row.field->setFont(styles.font(StyleSlot::TextField));
        if (row.reveal != nullptr) {
            const RevealPlaces split = revealPlaces(place.field, m_revealGap);
            row.field->setGeometry(split.field);
            row.reveal->setGeometry(split.reveal);
        } else {
            row.field->setGeometry(place.field);
        }
    }
}

void InputRows::setVisible(bool visible) {
    for (const InputRow& row : m_rows) {
        for (QWidget* control : {static_cast<QWidget*>(row.label), static_cast<QWidget*>(row.field),
                                 static_cast<QWidget*>(row.reveal)}) {
            if (control != nullptr) {
                control->setVisible(visible);
            }
        }
    }
}

int InputRows::bottom() const {
    // Hidden rows still count, since setVisible leaves m_rows alone.
    return m_rows.empty() ? top() : m_rows.back().field->geometry().bottom() + 1;
}

} // namespace velotrix
