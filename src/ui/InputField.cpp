/*
 * Filters what enters a single-line edit before the base class sees it. Key presses and input
 * method commits arrive through separate events, and both are judged against m_anyCharacters,
 * which starts true and is only ever cleared. A refused key stops here with a beep, whereas a
 * partly refused commit is passed on in reduced form. Colours are set by editing a copy of the
 * palette and storing it back.
 */
#include "ui/InputField.h"

#include "ui/AccessibleControls.h"
#include "ui/ControlFeedback.h"
#include "ui/ControlIdentity.h"
#include "ui/FocusFrame.h"
#include "ui/InputCharacterFilter.h"

#include <QBrush>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPalette>

namespace velotrix {

InputField::InputField(QRect rect, QWidget* parent, int controlId, const StyleCache& styles)
    : QLineEdit(parent), m_focusFrame(new FocusFrame(*this)) {
    useAccessibleControls();
    setControlId(*this, controlId);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, styles.color(StyleSlot::TextField));
    setPalette(colours);
    setGeometry(rect);
    // A child created after its parent is already visible stays hidden until it is shown.
    show();
}

void InputField::setBackgroundBrush(const QImage& background) {
    m_background = background;
    QPalette colours = palette();
    // A default-constructed palette supplies the application's base brush, which undoes a
    // background set earlier.
    colours.setBrush(QPalette::Base, background.isNull() ? QPalette().base() : QBrush(background));
    setPalette(colours);
    m_focusFrame->setColors(colours.color(QPalette::Active, QPalette::Highlight), background);
}

void InputField::setMasked(bool masked) {
    // Once masked it holds a password, also while shown.
    if (masked)
        markAsPassword(*this);
    setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

void InputField::keyPressEvent(QKeyEvent* event) {
    const QString typed = typedCharacters(event->key(), event->modifiers(), event->text());
    if (filterTypedCharacters(typed, m_anyCharacters) == CharacterVerdict::RefuseWithBeep) {
        // Accepting the event keeps a refused key from travelling on to the parent widget.
        event->accept();
        controlFeedback().beep();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void InputField::allowDigitsOnly() {
    m_anyCharacters = false;
    // The flag is added to the hints already set, so the others survive.
    setInputMethodHints(inputMethodHints() | Qt::ImhDigitsOnly);
}

void InputField::inputMethodEvent(QInputMethodEvent* event) {
    const CommittedText filtered = filterCommittedText(event->commitString(), m_anyCharacters);
    if (!filtered.refused) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    controlFeedback().beep();
    QInputMethodEvent kept(event->preeditString(), event->attributes());
    // The replacement range and the composing text are carried over, so the edit changes the same
    // place as the original event would, only with fewer characters.
    kept.setCommitString(filtered.kept, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&kept);
    event->accept();
}

void InputField::focusInEvent(QFocusEvent* event) {
    controlFeedback().showSoftInputPanel();
    QLineEdit::focusInEvent(event);
}

} // namespace velotrix
