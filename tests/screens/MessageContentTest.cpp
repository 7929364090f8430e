/*
 * Checks how the height of a message screen is divided into rows and how its soft keys turn into
 * commands and end codes. The layout tests compare whole rectangles from messageRows, so a
 * rounding change of one pixel fails. Everything is called as plain functions, without opening a
 * screen.
 */
#include "screens/MessageContent.h"

#include <gtest/gtest.h>

namespace velotrix {
namespace {

TEST(MessageRowsTest, TwoRowsShareTheFreeHeightBelowTheTitle) {
    // 240 x 320, title bar 34, text message font 14: bottom row 20 high at 300; 266 free
    // pixels for two rows with a 3-pixel gap before each: 130 each.
    const MessageRows rows = messageRows({240, 320}, 34, 14, false);
    EXPECT_EQ(rows.label, QRect(0, 37, 240, 130));
    EXPECT_EQ(rows.value, QRect(0, 170, 240, 130));
    EXPECT_TRUE(rows.hostCodeLabel.isNull());
    EXPECT_TRUE(rows.hostCodeValue.isNull());
    EXPECT_EQ(rows.bottom, QRect(0, 300, 240, 20));
}

TEST(MessageRowsTest, FourRowsWithAHostCodeStayAboveTheBottomRow) {
    const MessageRows rows = messageRows({480, 640}, 40, 28, true);
    // bottom 34 high at 606; 566 free: (566 - 12) / 4 = 138 per row.
    EXPECT_EQ(rows.label, QRect(0, 43, 480, 138));
    // Each row starts 3 pixels after the one before: 43 + 138 + 3 = 184, then 325 and 466. Integer
    // division drops the half pixel, so the last row ends at 604.
    EXPECT_EQ(rows.value, QRect(0, 184, 480, 138));
    EXPECT_EQ(rows.hostCodeLabel, QRect(0, 325, 480, 138));
    EXPECT_EQ(rows.hostCodeValue, QRect(0, 466, 480, 138));
    EXPECT_LE(rows.hostCodeValue.bottom(), rows.bottom.top());
    EXPECT_EQ(rows.bottom, QRect(0, 606, 480, 34));
}

// With a 20-pixel bottom row starting at 20 and the title ending at 34, the free height is 20 - 34
// = -14, which must become 0.
TEST(MessageRowsTest, NoRoomGivesEmptyRowsRatherThanNegativeOnes) {
    const MessageRows rows = messageRows({240, 40}, 34, 14, true);
    EXPECT_EQ(rows.label.height(), 0);
    EXPECT_EQ(rows.hostCodeValue.height(), 0);
}

TEST(SoftKeySetTest, KeysAndEndCodes) {
    struct Case {
        SoftKeySet set;
        int left;
        int right;
    };
    const Case cases[] = {
        {SoftKeySet::Back, command::back, 0},
        {SoftKeySet::Done, command::done, 0},
        {SoftKeySet::BackNext, command::back, command::next},
        {SoftKeySet::Exit, command::exit, 0},
    };
    for (const Case& c : cases) {
        const SoftKeys keys = softKeysOf(c.set);
        EXPECT_EQ(keys.left, c.left) << static_cast<int>(c.set);
        EXPECT_EQ(keys.right, c.right) << static_cast<int>(c.set);
    }
    EXPECT_EQ(messageEndCode(command::back), 1);
    EXPECT_EQ(messageEndCode(command::done), 2);
    EXPECT_EQ(messageEndCode(command::next), 3);
    EXPECT_EQ(messageEndCode(command::exit), 4);
    // Commands that do not answer a message, known or unknown, give 0.
    EXPECT_EQ(messageEndCode(command::accept), 0);
    EXPECT_EQ(messageEndCode(42), 0);
}

} // namespace
} // namespace velotrix
