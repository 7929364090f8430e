#include "ui/ChoiceEntry.h"

#include "ui/ControlIdentity.h"
#include "ui/Pictures.h"

#include <QMouseEvent>

namespace velotrix {

ChoiceEntry::ChoiceEntry(const QString& text, QRect rect, QWidget* parent, int controlId,
                         const StyleCache& styles, Rgb borderColor)
    : StaticText(text, rect, parent, controlId), m_borderColor(borderColor) {
    setCaptionStyle(captionStyleOf(styles, StyleSlot::Menu));
}

void ChoiceEntry::setSourceBackground(const QImage& screenBackground) {
    m_sourceBackground = screenBackground;
}

void ChoiceEntry::drawState(bool selected) {
    m_selected = selected;
    setBackground(buildChoiceBackground(m_sourceBackground, geometry(), selected, m_borderColor));
}

void ChoiceEntry::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ChoiceEntry::mouseReleaseEvent(QMouseEvent* event) {
    const bool tap = m_pressed && event->button() == Qt::LeftButton &&
                     rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (tap) {
        emit tapped(controlIdOf(*this));
    }
}

} // namespace velotrix
