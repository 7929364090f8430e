/*
 * Keeps a control's number on the widget itself and reads it back from the property, not the
 * object name.
 */
#include "ui/ControlIdentity.h"

#include <QString>
#include <QVariant>
#include <QWidget>

namespace velotrix {

namespace {
constexpr char controlIdProperty[] = "controlId";
}

void setControlId(QWidget& control, int controlId) {
    control.setObjectName(QString::number(controlId));
    control.setProperty(controlIdProperty, controlId);
}

int controlIdOf(const QWidget& control) {
    bool isNumber = false;
    // An unset property converts with isNumber false, which keeps a stored 0 distinct from none.
    const int controlId = control.property(controlIdProperty).toInt(&isNumber);
    return isNumber ? controlId : -1;
}

} // namespace velotrix
