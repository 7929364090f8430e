/*
 * Shows a date-time spin box over a piece of the screen picture. The picture goes into the
 * palette, so the base class paints the body with it, and paintEvent then draws the two step
 * buttons again on top. Painting and mouse handling both take the button areas from buttonRect, so
 * what is drawn and what reacts to a press cannot drift apart. A press is remembered in m_pressed
 * until the release, and both handlers ask for a repaint so that the tint appears and goes.
 */
#include "ui/TimeField.h"

#include "ui/ControlFeedback.h"
#include "ui/ControlIdentity.h"
#include "ui/FocusFrame.h"

#include <QBrush>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStyleOptionSpinBox>
#include <algorithm>

namespace velotrix {

namespace {

// How strongly a pressed button is tinted and a step that cannot be taken is faded: alpha of
// the text colour.
constexpr int pressedTint = 48;
constexpr int disabledArrow = 90;
// Alpha of the one-pixel lines at the button edges, about half of 255.
constexpr int separatorAlpha = 128;

} // namespace

TimeField::TimeField(QRect rect, QWidget* parent, int controlId)
    : QDateTimeEdit(parent), m_focusFrame(new FocusFrame(*this)) {
    setControlId(*this, controlId);
    setGeometry(rect);
    // A child added to a parent that is already visible stays hidden until it is shown.
    show();
}

void TimeField::setBackgroundBrush(const QImage& background) {
    m_background = background;
    const QPalette defaults;
    QPalette colours = palette();
    for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button}) {
        // A null image puts back the brushes of a default palette, which undoes a picture set
        // before; the other roles keep what palette() gave.
        colours.setBrush(role, background.isNull() ? defaults.brush(role) : QBrush(background));
    }
    setPalette(colours);
    m_focusFrame->setColors(colours.color(QPalette::Active, QPalette::Highlight), background);
}

void TimeField::focusInEvent(QFocusEvent* event) {
    controlFeedback().showSoftInputPanel();
    QDateTimeEdit::focusInEvent(event);
}

bool TimeField::focusNextPrevChild(bool next) {
    // The date-time editor's own version steps through its sections first.
    return QWidget::focusNextPrevChild(next); // NOLINT(bugprone-parent-virtual-call)
}

QRect TimeField::buttonRect(QStyle::SubControl button) const {
    // The style is asked anew each time with the field's own option, so the area follows the
    // present size and style and nothing has to be kept up to date.
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_SpinBox, &option, button, this);
}

QRect TimeField::stepUpRect() const {
    return buttonRect(QStyle::SC_SpinBoxUp);
}

QRect TimeField::stepDownRect() const {
    return buttonRect(QStyle::SC_SpinBoxDown);
}

void TimeField::paintEvent(QPaintEvent* event) {
    // The style's buttons take their colour from the button brush, which is the background
    // picture here, and come out as solid bars: they are drawn again over them.
    QDateTimeEdit::paintEvent(event);
    if (buttonSymbols() == QAbstractSpinBox::NoButtons) {
        return;
    }
    QPainter painter(this);
    // A read-only field gets the empty set, so both arrows are faded whatever its value.
    const StepEnabled steps = isReadOnly() ? StepEnabled() : stepEnabled();
    paintStepButton(painter, QStyle::SC_SpinBoxUp, isEnabled() && (steps & StepUpEnabled) != 0);
    paintStepButton(painter, QStyle::SC_SpinBoxDown, isEnabled() && (steps & StepDownEnabled) != 0);
}

void TimeField::paintStepButton(QPainter& painter, QStyle::SubControl button, bool enabled) const {
    const QRect area = buttonRect(button);
    if (area.isEmpty()) {
        return;
    }
    const QColor text = palette().color(QPalette::Active, QPalette::Text);
    painter.save();
    // The arrow is at least 4 pixels wide and could spill over a tiny button without this clip;
    // save and restore keep it from the next button.
    painter.setClipRect(area);
    if (m_background.isNull()) {
        painter.fillRect(area, palette().base());
    } else {
        // The field's own picture, from its top-left corner as the rest of it.
        painter.setBrushOrigin(0, 0);
        painter.fillRect(area, QBrush(m_background));
    }
    if (m_pressed == button && enabled) {
        QColor tint = text;
        tint.setAlpha(pressedTint);
        painter.fillRect(area, tint);
    }
    QColor separator = text;
    separator.setAlpha(separatorAlpha);
    painter.fillRect(QRect(area.left(), area.top(), 1, area.height()), separator);
    if (button == QStyle::SC_SpinBoxDown) {
        painter.fillRect(QRect(area.left(), area.top(), area.width(), 1), separator);
    }

    // A filled triangle across two thirds of the button, centred; at least 4 pixels wide.
    const QRectF inner = QRectF(area).adjusted(1, 1, 0, 0);
    // A button of 17 by 12 leaves 16 by 11 inside the lines: the smaller of 10.88 and 12.1 makes
    // the arrow 10.88 wide and 5.44 high.
    const qreal width = std::max<qreal>(4.0, std::min(inner.width() * 0.68, inner.height() * 1.1));
    const qreal height = width / 2;
    const QPointF centre = inner.center();
    const qreal tipY =
        button == QStyle::SC_SpinBoxUp ? centre.y() - height / 2 : centre.y() + height / 2;
    const qreal baseY =
        button == QStyle::SC_SpinBoxUp ? centre.y() + height / 2 : centre.y() - height / 2;
    QPainterPath arrow;
    arrow.moveTo(centre.x() - width / 2, baseY);
    arrow.lineTo(centre.x() + width / 2, baseY);
    arrow.lineTo(centre.x(), tipY);
    arrow.closeSubpath();
    QColor ink = text;
    if (!enabled) {
        ink.setAlpha(disabledArrow);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(arrow, ink);
    painter.restore();
}

void TimeField::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Another mouse button clears the mark, so only a left press tints.
    m_pressed = event->button() != Qt::LeftButton ? QStyle::SC_None
                : stepUpRect().contains(at)       ? QStyle::SC_SpinBoxUp
                : stepDownRect().contains(at)     ? QStyle::SC_SpinBoxDown
                                                  : QStyle::SC_None;
    QDateTimeEdit::mousePressEvent(event);
    update();
}

void TimeField::mouseReleaseEvent(QMouseEvent* event) {
    m_pressed = QStyle::SC_None;
    QDateTimeEdit::mouseReleaseEvent(event);
    update();
}

} // namespace velotrix
