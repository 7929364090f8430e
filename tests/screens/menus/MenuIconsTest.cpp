// The composed picture of a menu icon, pixel by pixel on small images, and the focus frame of
// its control.
#include "screens/menus/MenuIcons.h"

#include "screens/menus/IconMenuItem.h"
#include "ui/FocusFrame.h"
#include "ui/StyleCache.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QWidget>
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

TEST(MenuIconsTest, TheFocusFrameRunsRoundThePictureOnlyWhileTheIconHasTheFocus) {
    const Rgb border = makeRgb(0, 100, 80);
    QImage icon(1, 1, QImage::Format_RGB32);
    icon.fill(Qt::white);
    const QRect square(10, 10, 60, 60);
    // Pale, so that the border colour stands out on it.
    QImage background(200, 200, QImage::Format_RGB32);
    background.fill(QColor(236, 242, 246));
    const QImage plain = composeMenuIcon(background, square, icon, false, border);
    QWidget screen;
    screen.resize(200, 200);
    QLineEdit elsewhere(&screen);
    elsewhere.setGeometry(100, 150, 90, 24);
    IconMenuItem item(QRect(10, 10, 60, 63), &screen, 1033, icon);
    item.setPicture(composeMenuIcon(background, square, icon, true, border));
    item.setFocusFrame(toQColor(border), plain);
    screen.show();
    QApplication::setActiveWindow(&screen);
    elsewhere.setFocus();
    ASSERT_TRUE(elsewhere.hasFocus());
    const QImage unfocused = item.grab().toImage().convertToFormat(QImage::Format_RGB32);
    item.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(item.hasFocus());
    const QImage focused = item.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(focused.size(), QSize(60, 63));
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            const bool inPicture = y < 60;
            const bool band = inPicture && (x < focusFrameWidth || y < focusFrameWidth ||
                                            x >= 60 - focusFrameWidth || y >= 60 - focusFrameWidth);
            if (band) {
                EXPECT_EQ(QColor(focused.pixel(x, y)), QColor(0, 100, 80)) << x << "," << y;
            } else {
                EXPECT_EQ(focused.pixel(x, y), unfocused.pixel(x, y)) << x << "," << y;
            }
        }
    }
    // The second ring is the background when unfocused: the frame shows there.
    EXPECT_EQ(QColor(unfocused.pixel(30, 1)), QColor(236, 242, 246));
}

// On a display of ratio 2 the picture has twice the square's pixels: an icon made at those
// pixels is drawn one to one, and the selection frame is two device pixels wide.
TEST(MenuIconsTest, AtDoubleDensityTheIconIsDrawnOneToOneAndTheFrameIsOneLogicalPixel) {
    QImage background = positionBackground(40, 40);
    background.setDevicePixelRatio(2.0);
    QImage icon(12, 12, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    icon.setPixel(5, 6, qRgb(0, 0, 255));
    icon.setPixel(6, 6, qRgb(0, 128, 255));
    icon.setDevicePixelRatio(2.0);
    const Rgb border = makeRgb(1, 200, 3);
    const QImage framed = composeMenuIcon(background, QRect(5, 5, 6, 6), icon, true, border);
    ASSERT_EQ(framed.size(), QSize(12, 12));
    EXPECT_EQ(framed.devicePixelRatio(), 2.0);
    EXPECT_EQ(QColor(framed.pixel(5, 6)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(framed.pixel(6, 6)), QColor(0, 128, 255));
    EXPECT_EQ(QColor(framed.pixel(4, 6)), QColor(14, 16, 7));
    for (const QPoint edge : {QPoint(0, 5), QPoint(1, 5), QPoint(10, 5), QPoint(11, 5)}) {
        EXPECT_EQ(QColor(framed.pixel(edge)), QColor(1, 200, 3)) << edge.x();
    }
    EXPECT_EQ(QColor(framed.pixel(2, 5)), QColor(12, 15, 7));
}

} // namespace
} // namespace velotrix
