/*
 * Holds a caption control's text, background and style as plain state: each setter stores its
 * value and requests a repaint, and paintEvent passes everything to paintCaption.
 */
#include "ui/CStaticEx.h"

#include "ui/AccessibleControls.h"
#include "ui/ControlIdentity.h"

#include <QPainter>

namespace velotrix {

CStaticEx::CStaticEx(const QString& text, QRect rect, QWidget* parent, int controlId)
    : QWidget(parent), m_text(text) {
    useAccessibleControls();
    setControlId(*this, controlId);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(rect);
    // A child made after its parent is already on screen stays hidden until it is shown.
    show();
}

void CStaticEx::setText(const QString& text) {
    m_text = text;
    update();
}

void CStaticEx::setBackground(const QImage& background) {
    m_background = background;
    update();
}

void CStaticEx::setCaptionStyle(const CaptionStyle& style) {
    m_style = style;
    update();
}

// Bounds only the text: paintEvent still fills all of rect() with the background.
QRect CStaticEx::textRect() const {
    return rect();
}

void CStaticEx::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    paintCaption(painter, rect(), m_background, textRect(), m_text, m_style);
}

} // namespace velotrix
