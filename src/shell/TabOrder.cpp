/*
 * Finds the widget that Tab or Shift+Tab goes to next. nextTabStop asks tabStops for a fresh list
 * on each call; that collects the stops from the widget tree, maps them to screen coordinates and
 * sorts them with readingOrder. Nothing is kept between calls, so the result follows the present
 * layout.
 */
#include "shell/TabOrder.h"

#include <QWidget>
#include <algorithm>
#include <numeric>

namespace velotrix {

namespace {

bool inSameRow(QRect first, QRect lower) {
    // QRect::bottom() is top + height - 1, hence the + 1. Rows 10 to 39 and 25 to 44 share 15
    // pixels; twice that is at least the lower one's height of 20, so they are one row. Rectangles
    // that lie apart give a negative overlap.
    const int overlap =
        std::min(first.bottom(), lower.bottom()) - std::max(first.top(), lower.top()) + 1;
    return overlap * 2 >= lower.height();
}

bool isTabStop(const QWidget& widget) {
    return (widget.focusPolicy() & Qt::TabFocus) != 0 && widget.isEnabled() &&
           widget.focusProxy() == nullptr;
}

void collectStops(QWidget& parent, std::vector<QWidget*>& stops) {
    for (QObject* child : parent.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == nullptr || widget->isWindow()) {
            continue;
        }
        if (isTabStop(*widget)) {
            stops.push_back(widget);
        } else {
            // Only a widget that is no stop itself is searched further, so the parts of a stop
            // never become stops of their own.
            collectStops(*widget, stops);
        }
    }
}

} // namespace

std::vector<std::size_t> readingOrder(const std::vector<QRect>& rects) {
    std::vector<std::size_t> byTop(rects.size());
    std::iota(byTop.begin(), byTop.end(), std::size_t{0});
    std::stable_sort(byTop.begin(), byTop.end(), [&rects](std::size_t a, std::size_t b) {
        return rects[a].top() < rects[b].top();
    });
    std::vector<std::size_t> order;
    order.reserve(rects.size());
    std::vector<bool> placed(rects.size(), false);
    for (std::size_t start = 0; start < byTop.size(); ++start) {
        const std::size_t first = byTop[start];
        if (placed[first]) {
            continue;
        }
        std::vector<std::size_t> row;
        for (std::size_t next = start; next < byTop.size(); ++next) {
            const std::size_t candidate = byTop[next];
            // Compared with the row's first rectangle, not the last one added, so a staircase of
            // overlapping controls does not run together into one row.
            if (!placed[candidate] && inSameRow(rects[first], rects[candidate])) {
                row.push_back(candidate);
                placed[candidate] = true;
            }
        }
        std::stable_sort(row.begin(), row.end(), [&rects](std::size_t a, std::size_t b) {
            return rects[a].left() < rects[b].left();
        });
        order.insert(order.end(), row.begin(), row.end());
    }
    return order;
}

std::vector<QWidget*> tabStops(QWidget& screen) {
    std::vector<QWidget*> found;
    collectStops(screen, found);
    std::vector<QRect> places;
    places.reserve(found.size());
    for (const QWidget* widget : found) {
        // A widget's own position is relative to its parent; mapping to the screen makes stops in
        // different containers comparable.
        places.emplace_back(widget->mapTo(&screen, QPoint(0, 0)), widget->size());
    }
    std::vector<QWidget*> stops;
    stops.reserve(found.size());
    for (const std::size_t index : readingOrder(places)) {
        stops.push_back(found[index]);
    }
    return stops;
}

QWidget* nextTabStop(QWidget& screen, const QWidget* current, bool forward) {
    const std::vector<QWidget*> stops = tabStops(screen);
    const auto count = static_cast<std::ptrdiff_t>(stops.size());
    if (count == 0) {
        return nullptr;
    }
    const auto holder = std::find_if(stops.begin(), stops.end(), [current](const QWidget* stop) {
        return current != nullptr && (stop == current || stop->isAncestorOf(current));
    });
    // Without a current stop the walk starts just outside the list.
    std::ptrdiff_t at = holder != stops.end() ? holder - stops.begin() : (forward ? -1 : count);
    for (std::ptrdiff_t step = 0; step < count; ++step) {
        // The remainder keeps the sign in C++, so count is added before the second one: going back
        // from 0 of 3 gives -1, then 2. The last of the count steps returns to the current stop,
        // which is the answer when no other is shown.
        at = ((forward ? at + 1 : at - 1) % count + count) % count;
        QWidget* candidate = stops[static_cast<std::size_t>(at)];
        if (candidate->isVisible()) {
            return candidate;
        }
    }
    return nullptr;
}

} // namespace velotrix
