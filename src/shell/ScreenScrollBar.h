// The vertical scroll bar of a scrolling screen. It never moves by itself: everything that
// would move its box (the arrows, the trough, a drag, the mouse wheel, the keys, the
// context-menu entries) becomes one of the scroll requests of the rules, and the box then
// shows the position the screen's scrolling arrived at. So bar and content always agree.
#pragma once

#include "shell/VerticalScroll.h"

#include <QScrollBar>
#include <functional>

namespace velotrix {

class ScreenScrollBar : public QScrollBar {
public:
    // request: a scroll request of the rules, with the box position for BoxReleased.
    using Request = std::function<void(ScrollRequest request, int boxPosition)>;

    ScreenScrollBar(Request request, QWidget* parent);

    // Shows the scrolling: the box reaches maximumPosition(), the page step is the page, the
    // line step the rules' line step (at least 1 for the bar's arrows), at the position.
    void showScrolling(const VerticalScroll& scroll);
    // Moves the box to position without making a request.
    void showPosition(int position);

protected:
    // A wheel turn over the bar: line requests, as many per notch as the desktop scrolls lines.
    void wheelEvent(QWheelEvent* event) override;

private:
    void actionRequested(int action);

    Request m_request;
    int m_shownPosition = 0;
    int m_wheelRemainder = 0;
};

} // namespace velotrix
