/*
 * Pure integer arithmetic that turns a client size into icon rectangles and an arrow key into a
 * new position; positions count row by row, so column and row are the remainder and quotient by
 * three.
 */
#include "screens/menus/MenuGrid.h"

#include <algorithm>

namespace velotrix {

namespace {

constexpr int minimumTitleHeight = 28;
constexpr int firstRowBelowTitle = 9;
constexpr int extraItemHeight = 3;

} // namespace

int menuIconSide(QSize client) {
    // Multiplied before dividing to lose less: 240 x 320 gives 480 / 9 = 53, where 240 / 9 * 2
    // would give 52.
    return 2 * std::min(client.width(), client.height()) / 9;
}

MenuGrid menuGrid(int clientWidth, int iconSide, int titleFontHeight) {
    MenuGrid grid;
    grid.side = iconSide;
    // Width 240 and side 53 leave 81 pixels for four gaps, 20 each.
    grid.gap = (clientWidth - menuColumns * iconSide) / 4;
    grid.top = std::max(titleFontHeight, minimumTitleHeight) + firstRowBelowTitle;
    return grid;
}

QRect menuItemRect(const MenuGrid& grid, int position) {
    const int column = position % menuColumns;
    const int row = position / menuColumns;
    return {grid.gap + column * (grid.side + grid.gap),
            grid.top + row * (grid.side + grid.gap + extraItemHeight), grid.side,
            grid.side + extraItemHeight};
}

QRect menuIconSquare(const MenuGrid& grid, int position) {
    const QRect item = menuItemRect(grid, position);
    return {item.topLeft(), QSize(grid.side, grid.side)};
}

int movedSelection(int position, int count, MenuMove move) {
    const int column = position % menuColumns;
    switch (move) {
    case MenuMove::Left:
        return column == 0 ? position : position - 1;
    case MenuMove::Right:
        return column == menuColumns - 1 || position + 1 >= count ? position : position + 1;
    case MenuMove::Up:
        return position - menuColumns >= 0 ? position - menuColumns : position;
    case MenuMove::Down:
        // Among five items, Down from 1 reaches 4, but from 2 it stays.
        return position + menuColumns < count ? position + menuColumns : position;
    }
    return position;
}

} // namespace velotrix
