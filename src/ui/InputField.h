// A single-line text input over the screen background: its text in the DefaultSectionTextField
// colour on the background brush the screen gives it, every character or digits only (other
// typed characters are refused with the system sound; pasted text is not filtered), optionally
// masked for passwords and limited in length. Focusing it opens the soft input panel; while it
// has the focus it shows the focus frame (FocusFrame.h) in the palette's highlight colour.
#pragma once

#include "ui/StyleCache.h"

#include <QImage>
#include <QLineEdit>
#include <QRect>

namespace velotrix {

class FocusFrame;

class InputField : public QLineEdit {
    Q_OBJECT

public:
    // A visible child of parent at rect (parent's client coordinates), found by controlId,
    // accepting every character. The text colour is read from styles now.
    InputField(QRect rect, QWidget* parent, int controlId, const StyleCache& styles);

    // The piece of the screen background under the field, filled from its top-left corner;
    // null leaves the platform's background.
    void setBackgroundBrush(const QImage& background);
    const QImage& backgroundBrush() const { return m_background; }

    // Also asks input methods for digits; what they commit is filtered all the same.
    void allowDigitsOnly();
    bool acceptsAnyCharacter() const { return m_anyCharacters; }

    // Password fields show a mask character in place of each character; a field once masked
    // stays a password field for assistive technology, shown or not.
    void setMasked(bool masked);
    bool isMasked() const { return echoMode() == QLineEdit::Password; }

    // At most maxCharacters characters, typed or pasted (longer pastes are cut).
    void setLengthLimit(int maxCharacters) { setMaxLength(maxCharacters); }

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
