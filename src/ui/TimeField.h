// A date or time input over the screen background: it fills its background with the brush the
// screen gives it, and focusing it opens the soft input panel. The screen chooses what it
// shows through the display format (for example "HH:mm:ss"). It is one stop of the screen's
// Tab order: Tab leaves it from any of its sections (day, month, year, ...), which the arrow
// keys and digits still edit. Its step buttons show an up and a down arrow in its text colour
// over its own background, and the focus frame (FocusFrame.h) shows while it has the focus.
#pragma once

#include <QDateTimeEdit>
#include <QImage>
#include <QRect>
#include <QStyle>

namespace velotrix {

class FocusFrame;

class TimeField : public QDateTimeEdit {
    Q_OBJECT

public:
    // A visible child of parent at rect (parent's client coordinates), found by controlId.
    TimeField(QRect rect, QWidget* parent, int controlId);

    // The piece of the screen background under the field, filled from its top-left corner;
    // null leaves the platform's background.
    void setBackgroundBrush(const QImage& background);
    const QImage& backgroundBrush() const { return m_background; }

    // Where the step buttons are, in the field's coordinates.
    QRect stepUpRect() const;
    QRect stepDownRect() const;

    const FocusFrame& focusFrame() const { return *m_focusFrame; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    // Tab and Shift+Tab go to the next and previous control, not to the next section.
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect buttonRect(QStyle::SubControl button) const;
    void paintStepButton(QPainter& painter, QStyle::SubControl button, bool enabled) const;

    QImage m_background;
    FocusFrame* m_focusFrame;
    QStyle::SubControl m_pressed = QStyle::SC_None;
};

} // namespace velotrix
