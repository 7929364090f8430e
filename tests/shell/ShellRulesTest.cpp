/*
 * Checks the arithmetic of a scrolled window and a set of small lookup and size rules against
 * literal expected values. The scroll tests build a fresh VerticalScroll for each case, give it a
 * client and a content height through setUp, and read back its range, page and positions. The
 * request tests then feed it one request after another, so an expected offset depends on where the
 * earlier steps left the position. The other tests call free functions with plain numbers, names
 * and sizes, and no test leaves state behind for the next.
 */
#include "navigation/Navigation.h"
#include "shell/ScreenRules.h"
#include "shell/VerticalScroll.h"

#include <gtest/gtest.h>
#include <vector>

namespace velotrix {
namespace {

// The page is the client height plus 26, and the content scrolls only when it is taller than the
// page. For client 100 and content 400 the page is 126 and the largest position 400 - 126 + 1 =
// 275. Client 0 with content 27 gives page 26 and 27 - 26 + 1 = 2. Without a range the largest
// position is 0, not the negative number the formula would give.
TEST(ScrollSetUp, ScrollsOnlyWhenContentExceedsClientBy26) {
    struct Case {
        int clientHeight;
        int contentHeight;
        // Either 0 or the whole content height, not just the part that exceeds the page.
        int range;
        int maximumPosition; // range - page + 1, where the bar's box stops
    };
    const Case cases[] = {
        {640, 666, 0, 0},   // exactly 26 taller: no scrolling
        {640, 667, 667, 2}, // one pixel more scrolls over the whole content
        {640, 100, 0, 0},   {0, 27, 27, 2}, {100, 400, 400, 275},
    };
    for (const Case& c : cases) {
        VerticalScroll scroll;
        scroll.setUp(c.clientHeight, c.contentHeight);
        EXPECT_EQ(scroll.range(), c.range) << c.clientHeight << " " << c.contentHeight;
        // Holds without scrolling too: client 640 with content 100 has range 0 and still page 666.
        EXPECT_EQ(scroll.page(), c.clientHeight + 26);
        EXPECT_EQ(scroll.maximumPosition(), c.maximumPosition);
        EXPECT_EQ(scroll.position(), 0);
    }
}

// A sequence of requests from a fresh set-up, each with the offset and position after it.
struct ScrollStep {
    ScrollRequest request;
    // Matters for BoxReleased alone. The line and page steps pass 0, and the Other step passes 50
    // at position 126 and must not move.
    int boxPosition;
    // The signed distance moved, new position minus old, after the limits have been applied: a box
    // released at 400 from position 0 gives 275, not 400.
    int offset;
    int position;
};

struct ScrollCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    int clientHeight;
    int contentHeight;
    std::vector<ScrollStep> steps;
};

class ScrollRequests : public testing::TestWithParam<ScrollCase> {};

// Each row replays a whole sequence on one object. A line step is the range divided by 20 in whole
// numbers, so range 400 moves by 20 and range 19 by 0. Near an end the move is cut short: a page
// down from 252 would reach 378, stops at 274 and so reports 22.
TEST_P(ScrollRequests, MoveByTheOffsetsOfTheRules) {
    const ScrollCase& c = GetParam();
    VerticalScroll scroll;
    scroll.setUp(c.clientHeight, c.contentHeight);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const ScrollStep& step = c.steps[i];
        // apply changes the position, so it has to run before position() is read. A failed step
        // does not stop the loop, and since later steps build on it, the first reported step is
        // the one to look at.
        EXPECT_EQ(scroll.apply(step.request, step.boxPosition), step.offset) << "step " << i;
        EXPECT_EQ(scroll.position(), step.position) << "step " << i;
    }
}

// Client 100: page 126. Content 400: range 400, line step 20, the end at range - page = 274.
INSTANTIATE_TEST_SUITE_P(
    Table, ScrollRequests,
    testing::Values(
        ScrollCase{"LineUpAtTopDoesNothing", 100, 400, {{ScrollRequest::LineUp, 0, 0, 0}}},
        ScrollCase{"LinesMoveByRangeOver20",
                   100,
                   400,
                   {{ScrollRequest::LineDown, 0, 20, 20},
                    {ScrollRequest::LineDown, 0, 20, 40},
                    {ScrollRequest::LineUp, 0, -20, 20}}},
        ScrollCase{"LineDownNearTheEndStopsAtRangeMinusPage",
                   100,
                   400,
                   {{ScrollRequest::BoxReleased, 260, 260, 260},
                    {ScrollRequest::LineDown, 0, 14, 274},
                    {ScrollRequest::LineDown, 0, 0, 274}}},
        ScrollCase{"LineUpNearTheTopStopsAtZero",
                   100,
                   400,
                   {{ScrollRequest::BoxReleased, 7, 7, 7}, {ScrollRequest::LineUp, 0, -7, 0}}},
        ScrollCase{"PagesMoveByThePageAndStopAtTheEnds",
                   100,
                   400,
                   {{ScrollRequest::PageDown, 0, 126, 126},
                    {ScrollRequest::PageDown, 0, 126, 252},
                    {ScrollRequest::PageDown, 0, 22, 274},
                    {ScrollRequest::PageUp, 0, -126, 148},
                    {ScrollRequest::PageUp, 0, -126, 22},
                    {ScrollRequest::PageUp, 0, -22, 0},
                    {ScrollRequest::PageUp, 0, 0, 0}}},
        // The box goes no further than the bar's maximum, range - page + 1 (275), so the
        // content never leaves the window; from there the line and page rules go back to
        // range - page.
        ScrollCase{"ABoxBeyondTheEndStopsAtTheBarsMaximum",
                   100,
                   400,
                   {{ScrollRequest::BoxReleased, 400, 275, 275},
                    {ScrollRequest::LineDown, 0, -1, 274},
                    {ScrollRequest::LineUp, 0, -20, 254},
                    {ScrollRequest::PageDown, 0, 20, 274},
                    {ScrollRequest::BoxReleased, 275, 1, 275},
                    {ScrollRequest::BoxReleased, 276, 0, 275}}},
        ScrollCase{
            "ABoxAboveTheTopStopsAtZero",
            100,
            400,
            {{ScrollRequest::PageDown, 0, 126, 126}, {ScrollRequest::BoxReleased, -40, -126, 0}}},
        ScrollCase{"RangeBelow20HasLineStepZero",
                   -10, // page 16, range 19
                   19,
                   {{ScrollRequest::LineDown, 0, 0, 0},
                    {ScrollRequest::BoxReleased, 2, 2, 2},
                    {ScrollRequest::LineUp, 0, 0, 2},
                    {ScrollRequest::LineDown, 0, 0, 2}}},
        ScrollCase{"OtherRequestsDoNothing",
                   100,
                   400,
                   {{ScrollRequest::PageDown, 0, 126, 126}, {ScrollRequest::Other, 50, 0, 126}}},
        ScrollCase{"NoRangeNothingMovesButTheBox",
                   640,
                   600,
                   {{ScrollRequest::LineDown, 0, 0, 0},
                    {ScrollRequest::PageDown, 0, 0, 0},
                    {ScrollRequest::BoxReleased, 50, 0, 0}}}),
    [](const testing::TestParamInfo<ScrollCase>& param) { return param.param.name; });

TEST(ScreenIds, NamesRoundTripAndUnknownNamesAreNone) {
    // Walks the enum by number, so it relies on the ids running from 0 without gaps. An id placed
    // after VelotrixInfoView would not be visited.
    for (int n = 0; n <= static_cast<int>(ScreenId::VelotrixInfoView); ++n) {
        const auto id = static_cast<ScreenId>(n);
        ASSERT_FALSE(screenIdName(id).empty()) << n;
        EXPECT_EQ(screenIdOf(screenIdName(id)), id) << n;
    }
    // The round trip alone would still pass if two screens had swapped names, so two names are
    // also checked as literals.
    EXPECT_EQ(screenIdName(ScreenId::ResultView), "ResultView");
    EXPECT_EQ(screenIdName(ScreenId::TabBarView), "TabBarView");
    // The lookup is case-sensitive.
    EXPECT_FALSE(screenIdOf("resultview"));
    EXPECT_FALSE(screenIdOf(""));
}

TEST(CommandCaptions, EachCommandHasItsCatalogueTextAndOthersNone) {
    EXPECT_EQ(commandCaptionKey(1200), TextKey::CommonTextOK);
    EXPECT_EQ(commandCaptionKey(1201), TextKey::CommonTextExit);
    EXPECT_EQ(commandCaptionKey(1202), TextKey::CommonTextBack);
    EXPECT_EQ(commandCaptionKey(1203), TextKey::CommonTextDone);
    EXPECT_EQ(commandCaptionKey(1204), TextKey::CommonTextAccept);
    EXPECT_EQ(commandCaptionKey(1205), TextKey::CommonTextDecline);
    // 1199 and 1206 lie just outside the six commands 1200 to 1205, which catches a range check
    // that is off by one.
    EXPECT_FALSE(commandCaptionKey(1199));
    EXPECT_FALSE(commandCaptionKey(1206));
    EXPECT_FALSE(commandCaptionKey(0));
}

TEST(StaticColorRoles, FixedControlsHaveTheirSectionAndOthersTheLabel) {
    EXPECT_EQ(staticColorRole(1024), StyleSlot::OutputMessage);
    EXPECT_EQ(staticColorRole(1066), StyleSlot::OutputMessage);
    EXPECT_EQ(staticColorRole(1056), StyleSlot::BottomMessage);
    EXPECT_EQ(staticColorRole(1057), StyleSlot::TextMessage);
    EXPECT_EQ(staticColorRole(1000), StyleSlot::Label);
    // 1025 lies between the fixed ids 1024 and 1056 and still gets the label role, so the ids may
    // not be widened into a range.
    EXPECT_EQ(staticColorRole(1025), StyleSlot::Label);
}

TEST(TitleBarHeight, IsTheFontHeightButAtLeast28PlusSix) {
    EXPECT_EQ(titleBarHeight(0), 34);
    // 28 is the last height at which the minimum decides; from 29 on, each pixel of font adds one
    // to the bar.
    EXPECT_EQ(titleBarHeight(28), 34);
    EXPECT_EQ(titleBarHeight(29), 35);
    EXPECT_EQ(titleBarHeight(40), 46);
}

// A window splits into the client area and the soft-key bar of its width: the two fill it
// exactly, and a screen of a client size fills a window of its own size.
TEST(WindowSplit, ClientAreaAndSoftKeyBarFillTheWindow) {
    // In these cases the bar takes a tenth of the window's width but no less than 24: width 480
    // leaves 688 - 48 = 640, and width 120 leaves 144 - 24 = 120. At 1000 by 50 the bar's 100
    // exceeds the window, and the client height becomes 0 instead of -50.
    struct Case {
        QSize window;
        QSize client;
    };
    for (const Case c :
         {Case{{480, 688}, {480, 640}}, Case{{240, 344}, {240, 320}}, Case{{120, 144}, {120, 120}},
          Case{{1000, 300}, {1000, 200}}, Case{{1000, 50}, {1000, 0}}}) {
        EXPECT_EQ(clientSizeIn(c.window), c.client) << c.window.width() << "x" << c.window.height();
        // The way back works only while some client area is left. Windows 1000 by 50 and 1000 by
        // 100 both leave height 0, so the window can't be recovered from it.
        if (!c.client.isEmpty()) {
            EXPECT_EQ(screenSizeFor(c.client), c.window);
        }
    }
}

} // namespace
} // namespace velotrix
