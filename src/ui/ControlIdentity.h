// The control identifier of a widget, by which screens, tests and accessibility tools find it:
// its objectName is the identifier in decimal, and the property "controlId" holds the number.
#pragma once

class QWidget;

namespace velotrix {

void setControlId(QWidget& control, int controlId);

// The identifier set by setControlId, or -1 when the widget has none.
int controlIdOf(const QWidget& control);

} // namespace velotrix
