#include "ui/FormRows.h"

#include <gtest/gtest.h>

namespace velotrix {
namespace {

TEST(FormRowsTest, RowsStackThreePixelsApartAndSixPixelsTallerThanTheirFonts) {
    const std::vector<FormRow> rows = formRows(240, 40, 14, 16, 2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].label, QRect(3, 43, 234, 20));
    EXPECT_EQ(rows[0].field, QRect(3, 66, 234, 22));
    EXPECT_EQ(rows[1].label, QRect(3, 91, 234, 20));
    EXPECT_EQ(rows[1].field, QRect(3, 114, 234, 22));
}

TEST(FormRowsTest, NoRowsForACountBelowOne) {
    EXPECT_TRUE(formRows(240, 40, 14, 16, 0).empty());
    EXPECT_TRUE(formRows(240, 40, 14, 16, -1).empty());
}

} // namespace
} // namespace velotrix
