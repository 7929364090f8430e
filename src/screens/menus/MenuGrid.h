// Where the icons of a menu sit and how the arrow keys move the selection among them: three
// columns, rows from below the title bar.
#pragma once

#include <QRect>
#include <QSize>

namespace velotrix {

inline constexpr int menuColumns = 3;

// The side of an icon square: 2/9 of the client's shorter side, rounded down. Pixels.
int menuIconSide(QSize client);

struct MenuGrid {
    int side = 0; // icon side s
    int gap = 0;  // horizontal gap g between and beside the columns
    int top = 0;  // top edge of the first row
};

// g = (W - 3 s) / 4 rounded down; the first row starts 9 pixels below the title font height,
// which counts as at least 28.
MenuGrid menuGrid(int clientWidth, int iconSide, int titleFontHeight);

// Item position (from 0) in column position mod 3, row position / 3: s wide, s + 3 high, rows
// s + g + 3 apart. Client coordinates.
QRect menuItemRect(const MenuGrid& grid, int position);

// The icon square of an item: the top s x s of its rectangle.
QRect menuIconSquare(const MenuGrid& grid, int position);

enum class MenuMove { Left, Right, Up, Down };

// The selection after an arrow key among count items: Left stops at the first column, Right at
// the third column and the last item, Up and Down move a row when that position exists. The
// position itself when nothing moves.
int movedSelection(int position, int count, MenuMove move);

} // namespace velotrix
