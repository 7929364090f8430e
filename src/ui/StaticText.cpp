/*
 * Paints a caption over a background picture. The setters store their value and schedule a
 * repaint, in which paintEvent passes everything to paintCaption.
 */
#include "ui/StaticText.h"

#include "ui/AccessibleControls.h"
#include "ui/ControlIdentity.h"

#include <QPainter>

namespace velotrix {

StaticText::StaticText(const QString& text, QRect rect, QWidget* parent, int controlId)
    : QWidget(parent), m_text(text) {
    useAccessibleControls();
    setControlId(*this, controlId);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(rect);
    show();
}

void StaticText::setText(const QString& text) {
    m_text = text;
    update();
}

void StaticText::setBackground(const QImage& background) {
    m_background = background;
    update();
}

void StaticText::setCaptionStyle(const CaptionStyle& style) {
    m_style = style;
    update();
}

// Asked again at each repaint; a subclass can move the caption this way while the background still
// fills the whole control.
QRect StaticText::textRect() const {
    return rect();
}

void StaticText::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    paintCaption(painter, rect(), m_background, textRect(), m_text, m_style);
}

} // namespace velotrix
