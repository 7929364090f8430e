#include "ui/TimeField.h"

#include "ui/ControlFeedback.h"
#include "ui/ControlIdentity.h"

#include <QBrush>
#include <QPalette>

namespace velotrix {

TimeField::TimeField(QRect rect, QWidget* parent, int controlId) : QDateTimeEdit(parent) {
    setControlId(*this, controlId);
    setGeometry(rect);
    show();
}

void TimeField::setBackgroundBrush(const QImage& background) {
    m_background = background;
    const QPalette defaults;
    QPalette colours = palette();
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button}) {
        colours.setBrush(role, background.isNull() ? defaults.brush(role) : QBrush(background));
    }
    setPalette(colours);
}

void TimeField::focusInEvent(QFocusEvent* event) {
    controlFeedback().showSoftInputPanel();
    QDateTimeEdit::focusInEvent(event);
}

} // namespace velotrix
