// The composed picture of a menu icon, pixel by pixel on small images.
#include "screens/menus/MenuIcons.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

namespace velotrix {
namespace {

// A background whose every pixel tells where it is: red = x, green = y.
QImage positionBackground(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb(x, y, 7));
        }
    }
    return image;
}

TEST(MenuIconsTest, TheWholeIconIsStretchedOverTheBackgroundUnderTheSquare) {
    // 4 x 2 icon: left half blue, right half white, except a near-white pixel that stays.
    QImage icon(4, 2, QImage::Format_RGB32);
    icon.fill(Qt::white);
    for (int y = 0; y < 2; ++y) {
        icon.setPixel(0, y, qRgb(0, 0, 255));
        icon.setPixel(1, y, qRgb(0, 0, 255));
    }
    icon.setPixel(3, 1, qRgb(255, 255, 254));
    const QRect square(10, 20, 8, 8);
    const QImage picture = composeMenuIcon(positionBackground(40, 40), square, icon, false, 0);
    ASSERT_EQ(picture.size(), QSize(8, 8));
    // Icon pixel (x / 2, y / 4) covers picture pixel (x, y).
    EXPECT_EQ(QColor(picture.pixel(0, 0)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(picture.pixel(3, 7)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(picture.pixel(4, 0)), QColor(14, 20, 7)); // white: background (14, 20)
    EXPECT_EQ(QColor(picture.pixel(7, 3)), QColor(17, 23, 7));
    EXPECT_EQ(QColor(picture.pixel(5, 6)), QColor(15, 26, 7));
    EXPECT_EQ(QColor(picture.pixel(7, 7)), QColor(255, 255, 254));
}

TEST(MenuIconsTest, OnlyTheSelectedPictureHasTheFrameOnItsOutermostPixels) {
    const Rgb border = makeRgb(1, 200, 3);
    QImage icon(1, 1, QImage::Format_RGB32);
    icon.fill(Qt::white);
    const QRect square(5, 5, 6, 6);
    const QImage background = positionBackground(20, 20);
    const QImage plain = composeMenuIcon(background, square, icon, false, border);
    const QImage framed = composeMenuIcon(background, square, icon, true, border);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            const bool edge = x == 0 || y == 0 || x == 5 || y == 5;
            EXPECT_EQ(QColor(framed.pixel(x, y)),
                      edge ? QColor(1, 200, 3) : QColor(5 + x, 5 + y, 7))
                << x << "," << y;
            EXPECT_EQ(QColor(plain.pixel(x, y)), QColor(5 + x, 5 + y, 7)) << x << "," << y;
        }
    }
}

TEST(MenuIconsTest, NoIconLeavesTheBackgroundAndAnEmptySquareGivesNoPicture) {
    const QImage background = positionBackground(20, 20);
    const QImage picture = composeMenuIcon(background, QRect(2, 3, 4, 4), QImage(), false, 0);
    EXPECT_EQ(QColor(picture.pixel(1, 1)), QColor(3, 4, 7));
    EXPECT_TRUE(composeMenuIcon(background, QRect(2, 3, 0, 0), QImage(), true, 0).isNull());
}

} // namespace
} // namespace velotrix
