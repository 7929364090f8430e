/*
 * Switches a line edit between masked and plain text with a checkable eye button. The checked
 * state decides everything: a change of it runs apply, which sets up the field, and the event
 * filter on the field reads it to refuse copy and cut. The field is not owned and may be destroyed
 * first, so it is held through a guarded pointer.
 */
#include "ui/RevealToggle.h"

#include "ui/AccessibleControls.h"
#include "ui/ControlIdentity.h"
#include "ui/FocusFrame.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>

namespace velotrix {

namespace {

bool isCopyOrCut(const QKeyEvent& key) {
    return key.matches(QKeySequence::Copy) || key.matches(QKeySequence::Cut);
}

} // namespace

RevealToggle::RevealToggle(QLineEdit& field, QRect rect, QWidget* parent, int controlId)
    : QAbstractButton(parent), m_field(&field), m_fieldObject(&field),
      m_focusFrame(new FocusFrame(*this)) {
    setControlId(*this, controlId);
    // It shows a picture only; its field holds a password from now on, shown or not.
    setAccessibleName(QString::fromLatin1(revealSwitchName));
    markAsPassword(field);
    setCheckable(true);
    setChecked(false);
    setFocusPolicy(Qt::TabFocus);
    setGeometry(rect);
    field.installEventFilter(this);
    connect(this, &QAbstractButton::toggled, this, &RevealToggle::apply);
    // The button starts unchecked, so setChecked(false) emits no toggled signal; this call does
    // the first masking.
    apply(false);
    show();
}

void RevealToggle::apply(bool revealed) {
    // The pointer clears itself when the field is destroyed.
    if (m_field == nullptr) {
        return;
    }
    m_field->setEchoMode(revealed ? QLineEdit::Normal : QLineEdit::Password);
    m_field->setContextMenuPolicy(revealed ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    m_field->setDragEnabled(false);
    update();
}

bool RevealToggle::eventFilter(QObject* watched, QEvent* event) {
    // An accepted ShortcutOverride keeps the keys from firing a shortcut elsewhere; they then come
    // as a KeyPress, which is swallowed too.
    if (watched == m_fieldObject && isRevealed() &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        isCopyOrCut(*static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QAbstractButton::eventFilter(watched, event);
}

void RevealToggle::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    const qreal side = std::min(box.width(), box.height());
    const QRectF eye(box.center().x() - side / 2, box.center().y() - side / 4, side, side / 2);
    QPen pen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    pen.setWidthF(std::max(1.0, side / 12));
    painter.setPen(pen);
    QPainterPath outline;
    outline.moveTo(eye.left(), eye.center().y());
    // A quadratic curve rises half way to its control point. With side 24 the eye is 24 x 12, the
    // control point lies 12 above the middle and the curve peaks at 6, the eye's top.
    outline.quadTo(eye.center().x(), eye.top() - eye.height() / 2, eye.right(), eye.center().y());
    outline.quadTo(eye.center().x(), eye.bottom() + eye.height() / 2, eye.left(), eye.center().y());
    painter.drawPath(outline);
    painter.setBrush(pen.color());
    painter.drawEllipse(eye.center(), side / 8, side / 8);
    if (!isRevealed()) {
        painter.drawLine(QPointF(eye.left(), eye.bottom() + side / 8),
                         QPointF(eye.right(), eye.top() - side / 8));
    }
}

} // namespace velotrix
