// The multi-line kind of the input field (long texts such as the end-user agreement): the same
// colours, typed-character rule and soft input panel as InputField, with a vertical scroll
// bar. It has no mask and no length limit. Tab moves the focus on rather than typing a tab, as
// everywhere else on a screen.
#pragma once

#include "ui/StyleCache.h"

#include <QImage>
#include <QPlainTextEdit>
#include <QRect>

namespace velotrix {

class FocusFrame;

class MultiLineInputField : public QPlainTextEdit {
    Q_OBJECT

public:
    // A visible child of parent at rect (parent's client coordinates), found by controlId,
    // accepting every character. The text colour is read from styles now.
    MultiLineInputField(QRect rect, QWidget* parent, int controlId, const StyleCache& styles);

    // The piece of the screen background under the field, filled from its text area's
    // top-left corner; null leaves the platform's background.
    void setBackgroundBrush(const QImage& background);
    const QImage& backgroundBrush() const { return m_background; }

    // Also asks input methods for digits; what they commit is filtered all the same.
    void allowDigitsOnly();
    bool acceptsAnyCharacter() const { return m_anyCharacters; }

    const FocusFrame& focusFrame() const { return *m_focusFrame; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Committed text is filtered as typed characters are; what is being composed is left.
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QImage m_background;
    FocusFrame* m_focusFrame;
    bool m_anyCharacters = true;
};

} // namespace velotrix
