#include "shell/ScreenScrollBar.h"

#include <QApplication>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace velotrix {

namespace {

// Angle units of one notch of a mouse wheel.
constexpr int wheelNotch = 120;

} // namespace

ScreenScrollBar::ScreenScrollBar(Request request, QWidget* parent)
    : QScrollBar(Qt::Vertical, parent), m_request(std::move(request)) {
    setObjectName(QStringLiteral("verticalScrollBar"));
    // A drag moves the content only when the box is released.
    setTracking(false);
    connect(this, &QAbstractSlider::actionTriggered, this,
            [this](int action) { actionRequested(action); });
    connect(this, &QAbstractSlider::sliderReleased, this,
            [this] { m_request(ScrollRequest::BoxReleased, sliderPosition()); });
    // Moves that come without an action ("Scroll here" of the context menu) are taken as the
    // box released there.
    connect(this, &QAbstractSlider::valueChanged, this, [this](int value) {
        if (value != m_shownPosition) {
            m_request(ScrollRequest::BoxReleased, value);
        }
    });
}

void ScreenScrollBar::actionRequested(int action) {
    switch (action) {
    case SliderSingleStepSub:
        m_request(ScrollRequest::LineUp, 0);
        break;
    case SliderSingleStepAdd:
        m_request(ScrollRequest::LineDown, 0);
        break;
    case SliderPageStepSub:
        m_request(ScrollRequest::PageUp, 0);
        break;
    case SliderPageStepAdd:
        m_request(ScrollRequest::PageDown, 0);
        break;
    case SliderToMinimum:
    case SliderToMaximum:
    case SliderMove:
        // Top, Bottom and any other move of the box: the box released where it now is.
        m_request(ScrollRequest::BoxReleased, sliderPosition());
        break;
    default:
        break;
    }
    // The bar finishes the action by taking its box position as its value: the position shown.
    showPosition(m_shownPosition);
}

void ScreenScrollBar::showScrolling(const VerticalScroll& scroll) {
    const QSignalBlocker blocker(this);
    setRange(0, scroll.maximumPosition());
    setPageStep(scroll.page());
    setSingleStep(std::max(scroll.lineStep(), 1));
    showPosition(scroll.position());
}

void ScreenScrollBar::showPosition(int position) {
    const QSignalBlocker blocker(this);
    m_shownPosition = position;
    setValue(position);
    setSliderPosition(position);
}

void ScreenScrollBar::wheelEvent(QWheelEvent* event) {
    event->accept();
    m_wheelRemainder += event->angleDelta().y();
    const int notches = m_wheelRemainder / wheelNotch;
    m_wheelRemainder -= notches * wheelNotch;
    const int lines = notches * QApplication::wheelScrollLines();
    // Turned away from the user (a positive angle) scrolls up.
    const ScrollRequest request = lines > 0 ? ScrollRequest::LineUp : ScrollRequest::LineDown;
    for (int line = 0; line < std::abs(lines); ++line) {
        m_request(request, 0);
    }
}

} // namespace velotrix
