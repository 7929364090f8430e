/*
 * Checks the form layout arithmetic against rectangles worked out by hand, from whole label and
 * field rows down to the split of one row.
 */
#include "ui/FormRows.h"

#include <gtest/gtest.h>

namespace velotrix {
namespace {

TEST(FormRowsTest, RowsStackThreePixelsApartAndSixPixelsTallerThanTheirFonts) {
    const std::vector<FormRow> rows = formRows(240, 40, 14, 16, 2);
    ASSERT_EQ(rows.size(), 2u);
    // The label starts at 40 + 3 and is 14 + 6 high, ending at 63; the field follows at 66 with 16
    // + 6. The next label is at 66 + 22 + 3 = 91.
    EXPECT_EQ(rows[0].label, QRect(3, 43, 234, 20));
    EXPECT_EQ(rows[0].field, QRect(3, 66, 234, 22));
    EXPECT_EQ(rows[1].label, QRect(3, 91, 234, 20));
    EXPECT_EQ(rows[1].field, QRect(3, 114, 234, 22));
}

TEST(FormRowsTest, NoRowsForACountBelowOne) {
    EXPECT_TRUE(formRows(240, 40, 14, 16, 0).empty());
    EXPECT_TRUE(formRows(240, 40, 14, 16, -1).empty());
}

// The choice screens stack a caption and their entries the same way, edge to edge.
TEST(FormRowsTest, AColumnStacksRowsOfEachFontHeightThreePixelsApart) {
    RowColumn column(30, 0, 240);
    EXPECT_EQ(column.bottom(), 30);
    EXPECT_EQ(column.next(14), QRect(0, 33, 240, 20));
    EXPECT_EQ(column.next(18), QRect(0, 56, 240, 24));
    EXPECT_EQ(column.bottom(), 80);
}

TEST(FormRowsTest, TheRevealSwitchIsASquareAtTheRowsRightEndBesideItsField) {
    const QRect row(3, 66, 234, 22);
    const RevealPlaces touching = revealPlaces(row);
    EXPECT_EQ(touching.field, QRect(3, 66, 212, 22));
    EXPECT_EQ(touching.reveal, QRect(215, 66, 22, 22));
    const RevealPlaces apart = revealPlaces(row, 3);
    // The gap is taken from the field alone: 234 - 22 - 3 = 209, while the square keeps its place.
    EXPECT_EQ(apart.field, QRect(3, 66, 209, 22));
    EXPECT_EQ(apart.reveal, touching.reveal);
}

} // namespace
} // namespace velotrix
