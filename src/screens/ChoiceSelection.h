// The selected entry of a choice screen's list: Up moves to the previous entry unless the first
// is selected, Down to the next unless the last is.
#pragma once

#include <QtCore/qnamespace.h>

namespace velotrix {

class ChoiceSelection {
public:
    // count entries (at least 0), the first selected.
    constexpr explicit ChoiceSelection(int count) : m_count(count) {}

    constexpr int selected() const { return m_selected; }
    constexpr int count() const { return m_count; }

    // Whether the selection moved.
    constexpr bool moveUp() {
        if (m_selected <= 0) {
            return false;
        }
        --m_selected;
        return true;
    }
    constexpr bool moveDown() {
        if (m_selected + 1 >= m_count) {
            return false;
        }
        ++m_selected;
        return true;
    }
    // Positions outside the list are ignored.
    constexpr void select(int position) {
        if (position >= 0 && position < m_count) {
            m_selected = position;
        }
    }

private:
    int m_count;
    int m_selected = 0;
};

// The keys of every choice list: Up and Down move selection (anything with moveUp() and
// moveDown()), other keys leave it. Whether it moved.
template <typename Selection>
constexpr bool moveSelectionByKey(Selection& selection, int key) {
    return key == Qt::Key_Up     ? selection.moveUp()
           : key == Qt::Key_Down ? selection.moveDown()
                                 : false;
}

} // namespace velotrix
