// Where the menu icons sit and how the arrow keys move among them.
#include "screens/menus/MenuGrid.h"

#include <gtest/gtest.h>
#include <vector>

namespace velotrix {
namespace {

// Pins the menu layout from screen size to arrow keys with worked numbers. The icon side, two
// ninths of the shorter screen side rounded down, goes with the width and title font into
// menuGrid, whose result menuItemRect and menuIconSquare turn into rectangles by position.
// movedSelection needs only the position, the item count and the direction, so the pixel sizes
// have no effect on it.
TEST(MenuGridTest, IconSideIsTwoNinthsOfTheShorterSide) {
    EXPECT_EQ(menuIconSide(QSize(480, 640)), 106);
    EXPECT_EQ(menuIconSide(QSize(640, 480)), 106);
    EXPECT_EQ(menuIconSide(QSize(240, 320)), 53);
    EXPECT_EQ(menuIconSide(QSize(244, 400)), 54); // 488 / 9 = 54.2
}

TEST(MenuGridTest, ItemsFillThreeColumnsRowByRow) {
    // 240 wide, s = 53: g = (240 - 159) / 4 = 20; a title font below 28 counts as 28.
    const MenuGrid grid = menuGrid(240, 53, 20);
    EXPECT_EQ(grid.gap, 20);
    // The first row starts 9 pixels below the title font height: 28 + 9 = 37 here, 40 + 9 = 49
    // below.
    EXPECT_EQ(grid.top, 37);
    const std::vector<QRect> expected{
        {20, 37, 53, 56},  {93, 37, 53, 56},  {166, 37, 53, 56},
        {20, 113, 53, 56}, {93, 113, 53, 56}, {166, 113, 53, 56},
    };
    for (int position = 0; position < 6; ++position) {
        EXPECT_EQ(menuItemRect(grid, position), expected[static_cast<size_t>(position)])
            << position;
    }
    // The square leaves out the 3 extra pixels that make an item 56 high.
    EXPECT_EQ(menuIconSquare(grid, 4), QRect(93, 113, 53, 53));

    // A taller title font moves the rows down; the gap rounds down.
    const MenuGrid tall = menuGrid(481, 106, 40);
    EXPECT_EQ(tall.gap, 40); // (481 - 318) / 4 = 40.75
    EXPECT_EQ(tall.top, 49);
    EXPECT_EQ(menuItemRect(tall, 3).top(), 49 + 106 + 40 + 3);
}

TEST(MenuGridTest, ArrowMovesAmongFiveItems) {
    struct Case {
        int from;
        MenuMove move;
        int to;
    };
    // Positions of five items:  0 1 2
    //                           3 4
    const std::vector<Case> cases{
        {1, MenuMove::Down, 4},  {2, MenuMove::Down, 2},  {0, MenuMove::Down, 3},
        {2, MenuMove::Right, 2}, {4, MenuMove::Right, 4}, {3, MenuMove::Right, 4},
        {0, MenuMove::Right, 1}, {0, MenuMove::Left, 0},  {3, MenuMove::Left, 3},
        {2, MenuMove::Left, 1},  {4, MenuMove::Up, 1},    {3, MenuMove::Up, 0},
        {2, MenuMove::Up, 2},
    };
    // A move without a target keeps the selection: Down from 2 would need position 5, and Right
    // from 2 doesn't wrap to 3.
    for (const Case& c : cases) {
        EXPECT_EQ(movedSelection(c.from, 5, c.move), c.to)
            << "from " << c.from << " move " << static_cast<int>(c.move);
    }
}

TEST(MenuGridTest, ArrowsDoNothingWithOneOrNoItem) {
    for (MenuMove move : {MenuMove::Left, MenuMove::Right, MenuMove::Up, MenuMove::Down}) {
        EXPECT_EQ(movedSelection(0, 1, move), 0);
        EXPECT_EQ(movedSelection(0, 0, move), 0);
    }
}

} // namespace
} // namespace velotrix
