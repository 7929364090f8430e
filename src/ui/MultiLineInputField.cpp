/*
 * Applies the typed-character filter to a multi-line edit, ahead of the base class. Keys and input
 * method commits are checked in their own event handlers against the same m_anyCharacters setting;
 * a refused key is swallowed, and a commit loses only its refused characters. The background image
 * is both the base brush and an input to the focus frame, so the two are updated together.
 */
#include "ui/MultiLineInputField.h"

#include "ui/ControlFeedback.h"
#include "ui/ControlIdentity.h"
#include "ui/FocusFrame.h"
#include "ui/InputCharacterFilter.h"

#include <QBrush>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPalette>

namespace velotrix {

MultiLineInputField::MultiLineInputField(QRect rect, QWidget* parent, int controlId,
                                         const StyleCache& styles)
    : QPlainTextEdit(parent), m_focusFrame(new FocusFrame(*this)) {
    setControlId(*this, controlId);
    // Without this, Tab would insert a tab character instead of moving to the next control.
    setTabChangesFocus(true);
    // A scroll bar that is always present keeps the text width, and so the line wrapping,
    // unchanged as the text grows.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, styles.color(StyleSlot::TextField));
    setPalette(colours);
    setGeometry(rect);
    show();
}

void MultiLineInputField::setBackgroundBrush(const QImage& background) {
    m_background = background;
    QPalette colours = palette();
    colours.setBrush(QPalette::Base, background.isNull() ? QPalette().base() : QBrush(background));
    setPalette(colours);
    m_focusFrame->setColors(colours.color(QPalette::Active, QPalette::Highlight), background);
}

void MultiLineInputField::keyPressEvent(QKeyEvent* event) {
    const QString typed = typedCharacters(event->key(), event->modifiers(), event->text());
    // Return types 13, which passes the filter, so line breaks can be entered even when only
    // digits are allowed.
    if (filterTypedCharacters(typed, m_anyCharacters) == CharacterVerdict::RefuseWithBeep) {
        event->accept();
        controlFeedback().beep();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MultiLineInputField::allowDigitsOnly() {
    m_anyCharacters = false;
    setInputMethodHints(inputMethodHints() | Qt::ImhDigitsOnly);
}

void MultiLineInputField::inputMethodEvent(QInputMethodEvent* event) {
    const CommittedText filtered = filterCommittedText(event->commitString(), m_anyCharacters);
    if (!filtered.refused) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    controlFeedback().beep();
    QInputMethodEvent kept(event->preeditString(), event->attributes());
    kept.setCommitString(filtered.kept, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&kept);
    // The base class handled the reduced event, so the original has to be marked as accepted
    // separately.
    event->accept();
}

void MultiLineInputField::focusInEvent(QFocusEvent* event) {
    controlFeedback().showSoftInputPanel();
    QPlainTextEdit::focusInEvent(event);
}

} // namespace velotrix
