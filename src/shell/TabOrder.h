// The Tab order of a screen: the controls the keyboard reaches by Tab and Shift+Tab, in reading
// order of where they are on the screen, whatever order the screen made them in. The order is
// taken from the controls' places each time it is needed, so a screen that places its controls
// anew, rebuilds them or shows and hides rows needs to do nothing for it.
#pragma once

#include <QRect>
#include <cstddef>
#include <vector>

class QWidget;

namespace velotrix {

// Reading order of rectangles: rows from top to bottom, each row from left to right. A
// rectangle is in the row of the topmost one not yet placed when they overlap vertically by at
// least half the height of the lower one (a field and the switch beside it, a row of icons).
// Indices into rects; rectangles in the same place keep their order.
std::vector<std::size_t> readingOrder(const std::vector<QRect>& rects);

// The Tab stops of screen: its descendants that take the focus by Tab, are enabled and have no
// focus proxy, shown or hidden, and not inside another stop (a date field's editor is part of
// the field), in reading order.
std::vector<QWidget*> tabStops(QWidget& screen);

// The shown stop after (forward) or before current in that order, wrapping around; current
// may be a stop, a widget inside one or a stop being hidden. Without a current stop, the first
// (forward) or last shown stop. Null when no stop is shown.
QWidget* nextTabStop(QWidget& screen, const QWidget* current, bool forward);

} // namespace velotrix
