/*
 * Turns scroll requests into pixel offsets over a range fixed by setUp, which must run before the
 * content can scroll. offsetOf proposes a move and apply limits it, so the caller can shift its
 * content by exactly the returned amount.
 */
#include "shell/VerticalScroll.h"

#include <algorithm>

namespace velotrix {

void VerticalScroll::setUp(int32_t clientHeight, int32_t contentHeight) {
    m_page = clientHeight + scrollPageAllowance;
    // With a client height of 640 the page is 666: content of 666 does not scroll, content of 667
    // does.
    m_range = m_page < contentHeight ? contentHeight : 0;
    m_position = 0;
}

int32_t VerticalScroll::maximumPosition() const {
    return scrolls() ? std::max(m_range - m_page + 1, 0) : 0;
}

int32_t VerticalScroll::apply(ScrollRequest request, int32_t boxPosition) {
    const int32_t wanted = m_position + offsetOf(request, boxPosition);
    const int32_t moved = std::clamp(wanted, 0, maximumPosition()) - m_position;
    m_position += moved;
    return moved;
}

int32_t VerticalScroll::offsetOf(ScrollRequest request, int32_t boxPosition) const {
    switch (request) {
    case ScrollRequest::LineUp:
        return m_position > 0 ? -std::min(m_position, lineStep()) : 0;
    case ScrollRequest::LineDown:
        // With range 1000, page 666 and position 300, the line step of 50 is cut to 34.
        return m_position < m_range ? std::min(lineStep(), m_range - m_page - m_position) : 0;
    case ScrollRequest::PageUp:
        return m_position >= 1 ? -std::min(m_page, m_position) : 0;
    case ScrollRequest::PageDown:
        return m_position < m_range ? std::min(m_page, m_range - m_page - m_position) : 0;
    case ScrollRequest::BoxReleased:
        return boxPosition - m_position;
    case ScrollRequest::Other:
        break;
    }
    return 0;
}

} // namespace velotrix
