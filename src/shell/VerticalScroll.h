// The vertical scrolling of a screen whose content is longer than its client area: the range,
// the page and the offset of each scroll request. Pixels throughout.
#pragma once

#include <cstdint>

namespace velotrix {

enum class ScrollRequest { LineUp, LineDown, PageUp, PageDown, BoxReleased, Other };

class VerticalScroll {
public:
    // Page H + 26; the range is contentHeight when H + 26 is below it, otherwise 0 (the screen
    // does not scroll). The position goes back to 0.
    void setUp(int32_t clientHeight, int32_t contentHeight);

    // The offset d a request moves the position by, and the position becomes position + d;
    // 0 when the request does not apply. boxPosition is read for BoxReleased only. The new
    // position is kept within 0 ... maximumPosition(), so that no request (a box released
    // beyond the end included) moves the content out of the window.
    int32_t apply(ScrollRequest request, int32_t boxPosition = 0);

    int32_t range() const { return m_range; }
    int32_t page() const { return m_page; }
    int32_t position() const { return m_position; }
    bool scrolls() const { return m_range != 0; }
    // The furthest position, where the box of a bar over 0 ... range with this page stops:
    // range - page + 1; 0 when the screen does not scroll.
    int32_t maximumPosition() const;
    // range / 20: a range of 19 or less gives 0, so line requests do not move.
    int32_t lineStep() const { return m_range / 20; }

private:
    int32_t offsetOf(ScrollRequest request, int32_t boxPosition) const;

    int32_t m_range = 0;
    int32_t m_page = 0;
    int32_t m_position = 0;
};

// The extra pixels the page is larger than the client area.
inline constexpr int32_t scrollPageAllowance = 26;

} // namespace velotrix
