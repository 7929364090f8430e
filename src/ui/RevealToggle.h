// A small switch next to a password field that shows the field's text as typed while it is on.
// It starts off (the field masked). While the text is shown, copying and cutting it are refused
// and the field has no context menu, so a revealed password never reaches the clipboard. It
// takes the focus by Tab only (it is the stop after its field; Space switches it), so a tap
// leaves the focus in the field. While it has the focus it shows the focus frame (FocusFrame.h).
#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QRect>

class QLineEdit;

namespace velotrix {

class FocusFrame;

class RevealToggle : public QAbstractButton {
    Q_OBJECT

public:
    // A visible child of parent at rect (parent's client coordinates), found by controlId,
    // switching field (not owned) between masked and shown. Masks the field now.
    RevealToggle(QLineEdit& field, QRect rect, QWidget* parent, int controlId);

    bool isRevealed() const { return isChecked(); }
    // Switches the field's text to shown (true) or masked (false).
    void setRevealed(bool revealed) { setChecked(revealed); }

    const FocusFrame& focusFrame() const { return *m_focusFrame; }

protected:
    // An eye, struck through while the text is masked.
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(bool revealed);

    QPointer<QLineEdit> m_field;
    // For recognising the field's events without a cast, also while it is being destroyed.
    const QObject* m_fieldObject;
    FocusFrame* m_focusFrame;
};

} // namespace velotrix
