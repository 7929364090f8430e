/*
 * Paints one composed picture, turns a left press and release inside it into a tapped signal, and
 * reports when it takes the focus. Both signals carry the control's command. A mouse tap and the
 * press action of assistive technology end in the same tapped signal; the accessible interface
 * behind that action comes from a factory which the first control to be built installs.
 */
#include "screens/menus/IconMenuItem.h"

#include "ui/AccessibleControls.h"
#include "ui/ControlIdentity.h"
#include "ui/FocusFrame.h"

#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>
#include <utility>

namespace velotrix {
namespace {

// A menu icon is a button named by its item's label; pressing it acts as a tap.
class AccessibleMenuIcon : public QAccessibleWidget {
public:
    explicit AccessibleMenuIcon(IconMenuItem* item)
        : QAccessibleWidget(item, QAccessible::Button) {}

    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == pressAction()) {
            auto* item = static_cast<IconMenuItem*>(widget());
            tapAfterPress(*item, [item] { emit item->tapped(item->command()); });
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* menuIconInterface(const QString& className, QObject* object) {
    // Qt may ask again under the name of each base class, so the factory answers just for the
    // object's own class name.
    if (object == nullptr || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (auto* item = qobject_cast<IconMenuItem*>(object))
        return new AccessibleMenuIcon(item);
    return nullptr;
}

void useAccessibleMenuIcons() {
    // The initialiser of the static runs once per process, so a menu of six icons installs one
    // factory, not six.
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(menuIconInterface);
        return true;
    }();
}

} // namespace

IconMenuItem::IconMenuItem(QRect rect, QWidget* parent, int command, QImage icon)
    : QWidget(parent), m_command(command), m_icon(std::move(icon)),
      m_focusFrame(new FocusFrame(*this)) {
    useAccessibleMenuIcons();
    setControlId(*this, command);
    setFocusPolicy(Qt::TabFocus);
    setGeometry(rect);
    show();
}

void IconMenuItem::setPicture(const QImage& picture) {
    m_picture = picture;
    update();
}

void IconMenuItem::setFocusFrame(QColor color, const QImage& plain) {
    // The picture may have more pixels than the control (its device pixel ratio).
    m_focusFrame->setArea(QRect(QPoint(0, 0), plain.deviceIndependentSize().toSize()));
    m_focusFrame->setColors(color, plain);
}

void IconMenuItem::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    emit focused(m_command, event->reason());
}

void IconMenuItem::paintEvent(QPaintEvent* /*event*/) {
    if (!m_picture.isNull()) {
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), m_picture);
    }
}

void IconMenuItem::mousePressEvent(QMouseEvent* event) {
    // Another button clears the flag: left down, right down, left up is no tap.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void IconMenuItem::mouseReleaseEvent(QMouseEvent* event) {
    const bool tap = m_pressed && event->button() == Qt::LeftButton &&
                     rect().contains(event->position().toPoint());
    // Cleared before the signal goes out, as its handler may take this control off the screen.
    m_pressed = false;
    event->accept();
    if (tap) {
        emit tapped(m_command);
    }
}

} // namespace velotrix
