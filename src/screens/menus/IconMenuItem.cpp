#include "screens/menus/IconMenuItem.h"

#include "ui/ControlIdentity.h"

#include <QMouseEvent>
#include <QPainter>
#include <utility>

namespace velotrix {

IconMenuItem::IconMenuItem(QRect rect, QWidget* parent, int command, QImage icon)
    : QWidget(parent), m_command(command), m_icon(std::move(icon)) {
    setControlId(*this, command);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(rect);
    show();
}

void IconMenuItem::setPicture(const QImage& picture) {
    m_picture = picture;
    update();
}

void IconMenuItem::paintEvent(QPaintEvent* /*event*/) {
    if (!m_picture.isNull()) {
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), m_picture);
    }
}

void IconMenuItem::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void IconMenuItem::mouseReleaseEvent(QMouseEvent* event) {
    const bool tap = m_pressed && event->button() == Qt::LeftButton &&
                     rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (tap) {
        emit tapped(m_command);
    }
}

} // namespace velotrix
