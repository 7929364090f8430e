// A date or time input over the screen background: it fills its background with the brush the
// screen gives it, and focusing it opens the soft input panel. The screen chooses what it
// shows through the display format (for example "HH:mm:ss").
#pragma once

#include <QDateTimeEdit>
#include <QImage>
#include <QRect>

namespace velotrix {

class TimeField : public QDateTimeEdit {
    Q_OBJECT

public:
    // A visible child of parent at rect (parent's client coordinates), found by controlId.
    TimeField(QRect rect, QWidget* parent, int controlId);

    // The piece of the screen background under the field, filled from its top-left corner;
    // null leaves the platform's background.
    void setBackgroundBrush(const QImage& background);
    const QImage& backgroundBrush() const { return m_background; }

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    QImage m_background;
};

} // namespace velotrix
