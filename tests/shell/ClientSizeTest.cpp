/*
 * Checks how a client size is read from text and then made to fit a display. Parsing runs through
 * a table of exact sides and refusals. Fitting is judged by wholeWindowFits, which adds the frame
 * and the soft key bar to the client area itself rather than taking the answer from fitClientSize.
 * A size that fits must come back unchanged; a larger one must keep its proportions and be as wide
 * as the display allows. The smallest side outranks fitting.
 */
#include "shell/ClientSize.h"

#include "shell/ScreenRules.h"

#include <gtest/gtest.h>
#include <optional>

namespace velotrix {
namespace {

TEST(ClientSize, ParsesOnlyTwoBoundedDecimalSides) {
    struct Case {
        const char* text;
        std::optional<QSize> size;
    };
    const Case cases[] = {
        {"480x640", QSize(480, 640)},
        {"240X320", QSize(240, 320)},
        {"120x120", QSize(120, 120)},     // the smallest
        {"4096x4096", QSize(4096, 4096)}, // the largest
        {"0480x0640", QSize(480, 640)},   // leading zeros are still the number
        {"119x640", std::nullopt},
        {"480x4097", std::nullopt},
        {"99999x640", std::nullopt},
        {"4294967776x640", std::nullopt}, // would wrap to 480 in 32 bits
        {"480", std::nullopt},
        {"480x", std::nullopt},
        {"x640", std::nullopt},
        {"480x640x2", std::nullopt},
        {"-480x640", std::nullopt},
        {"+480x640", std::nullopt},
        {"480 x640", std::nullopt},
        {" 480x640", std::nullopt},
        {"480x640 ", std::nullopt},
        {"4８0x640", std::nullopt}, // a full-width digit is not an ASCII digit
        {"480*640", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseClientSize(QString::fromUtf8(c.text)), c.size) << c.text;
    }
}

} // namespace
} // namespace velotrix

namespace velotrix {
namespace {

bool wholeWindowFits(QSize client, QSize available) {
    const QMargins frame = typicalWindowFrame;
    // The bar's height is worked out from the client's width, so a new width can change both sums.
    // Equality counts as fitting: the row named exactly leaves 16 pixels across and 96 down for
    // the frame and the bar.
    return client.width() + frame.left() + frame.right() <= available.width() &&
           client.height() + softKeyBarHeight(client.width()) + frame.top() + frame.bottom() <=
               available.height();
}

TEST(ClientSize, TheWholeWindowIsMadeToFitTheDisplaysFreeAreaWithItsProportions) {
    struct Case {
        const char* name;
        QSize requested;
        QSize available;
    };
    const Case cases[] = {
        {"fits as asked", {480, 640}, {1024, 768}}, {"too high", {960, 1280}, {1280, 1024}},
        {"too wide", {1200, 600}, {1024, 768}},     {"both", {4096, 4096}, {800, 600}},
        {"exactly", {480, 640}, {496, 736}},
    };
    for (const Case& c : cases) {
        const QSize fitted = fitClientSize(c.requested, c.available);
        EXPECT_TRUE(wholeWindowFits(fitted, c.available)) << c.name;
        if (wholeWindowFits(c.requested, c.available)) {
            EXPECT_EQ(fitted, c.requested) << c.name;
            continue;
        }
        // The proportions are kept, and one pixel wider would not fit.
        EXPECT_NEAR(static_cast<double>(fitted.height()) / fitted.width(),
                    static_cast<double>(c.requested.height()) / c.requested.width(), 0.01)
            << c.name;
        // Integer division rounds the height down, so the size tried is never higher than the true
        // proportion: for 960x1280 a width of 601 gives a height of 801, not 801.33.
        const QSize wider(fitted.width() + 1,
                          c.requested.height() * (fitted.width() + 1) / c.requested.width());
        EXPECT_FALSE(wholeWindowFits(wider, c.available)) << c.name;
    }
}

TEST(ClientSize, AFittedClientAreaKeepsTheSmallestSide) {
    const QSize fitted = fitClientSize({480, 640}, {100, 100});
    // Fitting into 100x100 would need a side below the minimum, so the minimum decides. Width is
    // the shorter side of 480x640 and stops there, while the height may stay above it.
    EXPECT_EQ(fitted.width(), minClientSide);
    EXPECT_GE(fitted.height(), minClientSide);
}

} // namespace
} // namespace velotrix
