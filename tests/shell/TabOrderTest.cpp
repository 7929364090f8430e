// The reading order of a screen's Tab stops: rows by their places, the stops the keyboard
// reaches and the next one of Tab and Shift+Tab.
#include "shell/TabOrder.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace velotrix {
namespace {

TEST(ReadingOrderTest, RowsTopToBottomEachLeftToRight) {
    struct Case {
        const char* name;
        std::vector<QRect> rects;
        std::vector<std::size_t> order;
    };
    const Case cases[] = {
        {"a_column_made_bottom_up",
         {{0, 200, 100, 30}, {0, 100, 100, 30}, {0, 0, 100, 30}},
         {2, 1, 0}},
        // The switch beside a password field, made first and a pixel higher.
        {"field_and_switch_beside_it", {{206, 9, 24, 24}, {3, 10, 200, 24}}, {1, 0}},
        {"icons_of_two_rows",
         {{190, 120, 60, 63},
          {20, 37, 60, 63},
          {105, 120, 60, 63},
          {190, 37, 60, 63},
          {105, 37, 60, 63}},
         {1, 4, 3, 2, 0}},
        // Overlapping by less than half the lower one's height: a row of its own.
        {"a_lower_row_that_touches", {{200, 10, 100, 24}, {0, 25, 100, 24}}, {0, 1}},
        {"same_place_keeps_its_order", {{0, 0, 50, 20}, {0, 0, 50, 20}}, {0, 1}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readingOrder(c.rects), c.order);
    }
}

// A screen of a field, a switch beside it, a stop that holds a field of its own, a disabled
// and a hidden field and a button that takes no focus.
class TabStopsTest : public testing::Test {
protected:
    TabStopsTest() {
        screen.resize(240, 320);
        lower.setGeometry(10, 200, 200, 24);
        field.setGeometry(10, 10, 180, 24);
        toggle.setGeometry(200, 10, 30, 24);
        toggle.setFocusPolicy(Qt::TabFocus);
        compound.setGeometry(10, 100, 200, 40);
        compound.setFocusPolicy(Qt::StrongFocus);
        inner.setGeometry(0, 0, 100, 24);
        disabled.setGeometry(10, 150, 100, 24);
        disabled.setEnabled(false);
        hidden.setGeometry(10, 60, 100, 24);
        softKey.setGeometry(0, 290, 100, 30);
        softKey.setFocusPolicy(Qt::NoFocus);
        hidden.hide();
        screen.show();
    }

    QWidget screen;
    // Made out of reading order on purpose.
    QLineEdit lower{&screen};
    QLineEdit field{&screen};
    QPushButton toggle{&screen};
    QWidget compound{&screen};
    QLineEdit inner{&compound};
    QLineEdit disabled{&screen};
    QLineEdit hidden{&screen};
    QPushButton softKey{&screen};
};

TEST_F(TabStopsTest, AreTheFocusTakingControlsInReadingOrderShownOrNot) {
    EXPECT_EQ(tabStops(screen),
              (std::vector<QWidget*>{&field, &toggle, &hidden, &compound, &lower}));
}

TEST_F(TabStopsTest, TabAndShiftTabGoRoundTheShownStops) {
    EXPECT_EQ(nextTabStop(screen, nullptr, true), &field);
    EXPECT_EQ(nextTabStop(screen, nullptr, false), &lower);
    EXPECT_EQ(nextTabStop(screen, &field, true), &toggle);
    EXPECT_EQ(nextTabStop(screen, &toggle, true), &compound) << "the hidden field is passed over";
    EXPECT_EQ(nextTabStop(screen, &inner, true), &lower) << "from inside a stop";
    EXPECT_EQ(nextTabStop(screen, &lower, true), &field) << "round to the first";
    EXPECT_EQ(nextTabStop(screen, &field, false), &lower);
    EXPECT_EQ(nextTabStop(screen, &compound, false), &toggle);
    // A focused control being hidden hands the focus on from its own place.
    EXPECT_EQ(nextTabStop(screen, &hidden, true), &compound);
    EXPECT_EQ(nextTabStop(screen, &hidden, false), &toggle);
}

TEST_F(TabStopsTest, AScreenWithoutAShownStopHasNone) {
    for (QWidget* stop : tabStops(screen)) {
        stop->hide();
    }
    EXPECT_EQ(nextTabStop(screen, &field, true), nullptr);
    EXPECT_EQ(nextTabStop(screen, nullptr, false), nullptr);
}

} // namespace
} // namespace velotrix
