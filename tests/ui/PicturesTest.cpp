/*
 * Checks the pictures behind a title bar, a control and a choice entry pixel by pixel. A test
 * paints a background whose colours encode their coordinates, passes it to a builder and reads
 * single pixels back. A pixel that shows the background must equal backgroundAt at the source
 * position, so a wrong offset or a stretched copy fails. The icons are mostly plain colours, which
 * keeps the expected values exact after scaling.
 */
#include "ui/Pictures.h"

#include "TestImages.h"
#include "custom/CustomCatalog.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace velotrix {
namespace {

using test::solidImage;

// Every pixel of the background has its own colour, so a shifted copy is seen.
QColor backgroundAt(int x, int y) {
    // Red holds the column and green the row, both modulo 256, so row 256 looks like row 0. The
    // tests compare positions below 256 only.
    return QColor(x % 256, y % 256, 128);
}

QImage patternedBackground(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, backgroundAt(x, y));
    }
    return image;
}

// A 59 x 59 icon: a red centre inside a white band 5 pixels wide that touches every edge.
QImage iconWithWhiteEdge() {
    QImage icon = solidImage(QSize(59, 59), Qt::white);
    QPainter painter(&icon);
    // 5 + 49 + 5 = 59, so red covers pixels 5 to 53 in each direction.
    painter.fillRect(5, 5, 49, 49, Qt::red);
    return icon;
}

QColor at(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

// Height 34 less 6 gives 28, so the icon covers pixels 3 to 30 in both directions and leaves 3
// rows free above and below.
constexpr QSize titleBar(200, 34); // icon side 28

TEST(TitlePictureTest, IconSquareOfSideHeightMinusSixAtThreeThree) {
    const QImage background = patternedBackground(QSize(240, 300));
    const QImage picture =
        composeTitlePicture(titleBar, background, solidImage(QSize(59, 59), Qt::blue), 0);
    ASSERT_EQ(picture.size(), titleBar);
    ASSERT_TRUE(picture.hasAlphaChannel());

    // The four corners of the icon square; the points of the next loop include the direct
    // neighbours of these corners, so a square one pixel too large or displaced fails.
    for (QPoint inside : {QPoint(3, 3), QPoint(30, 3), QPoint(3, 30), QPoint(30, 30)})
        EXPECT_EQ(at(picture, inside.x(), inside.y()), QColor(Qt::blue)) << inside.x();
    for (QPoint outside : {QPoint(2, 3), QPoint(3, 2), QPoint(31, 30), QPoint(30, 31), QPoint(0, 0),
                           QPoint(150, 20), QPoint(199, 33)})
        EXPECT_EQ(at(picture, outside.x(), outside.y()), backgroundAt(outside.x(), outside.y()))
            << outside.x() << "," << outside.y();
}

TEST(TitlePictureTest, WhiteTouchingTheIconsEdgeShowsTheBackground) {
    const QImage background = patternedBackground(QSize(240, 300));
    const QImage picture = composeTitlePicture(titleBar, background, iconWithWhiteEdge(), 0);
    // At 28 / 59 the band is only about 2.4 pixels wide, so the points lie on the outermost pixels
    // of the icon square.
    for (QPoint edge : {QPoint(3, 3), QPoint(30, 3), QPoint(3, 30), QPoint(30, 30), QPoint(16, 3)})
        EXPECT_EQ(at(picture, edge.x(), edge.y()), backgroundAt(edge.x(), edge.y()))
            << edge.x() << "," << edge.y();
    // Pixel 16 is 13 into the square, which is about 27 in the icon and well inside the red.
    EXPECT_EQ(at(picture, 16, 16), QColor(Qt::red));
    EXPECT_EQ(at(picture, 16, 16).alpha(), 255);
}

TEST(TitlePictureTest, OnlyPureWhiteIsTransparent) {
    const QImage background = patternedBackground(QSize(240, 300));
    // One step below white in blue alone: the match has to be exact, without a tolerance.
    const QColor nearWhite(255, 255, 254);
    const QImage picture =
        composeTitlePicture(titleBar, background, solidImage(QSize(59, 59), nearWhite), 0);
    EXPECT_EQ(at(picture, 16, 16), nearWhite);
}

TEST(TitlePictureTest, UsesTheIconsTopLeftSquareStretched) {
    // 20 wide, 40 high: the lower half is never shown.
    QImage icon = solidImage(QSize(20, 40), Qt::green);
    // The temporary painter ends with this statement, so the icon is no longer being painted on
    // when it is used.
    QPainter(&icon).fillRect(0, 0, 20, 20, Qt::blue);
    const QImage background = patternedBackground(QSize(240, 300));
    const QImage picture = composeTitlePicture(titleBar, background, icon, 0);
    // If the whole icon were squeezed into the square, green would begin halfway down, at about
    // row 17.
    for (int y = 3; y <= 30; ++y) {
        EXPECT_EQ(at(picture, 3, y), QColor(Qt::blue)) << y;
        EXPECT_EQ(at(picture, 30, y), QColor(Qt::blue)) << y;
    }
}

TEST(TitlePictureTest, BackgroundTakenFromTheVerticalOffset) {
    const QImage background = patternedBackground(QSize(240, 300));
    const QImage picture =
        composeTitlePicture(titleBar, background, solidImage(QSize(59, 59), Qt::blue), 10);
    // With offset 10, picture row 0 shows background row 10 and row 33 shows row 43. The icon
    // stays at 3, 3, since the offset moves the background only.
    EXPECT_EQ(at(picture, 100, 0), backgroundAt(100, 10));
    EXPECT_EQ(at(picture, 199, 33), backgroundAt(199, 43));
    EXPECT_EQ(at(picture, 3, 3), QColor(Qt::blue));
}

TEST(TitlePictureTest, IconFromItsFileOrElseTheFallbackPicture) {
    const test::ImageFolder folder;
    const QImage background = patternedBackground(QSize(240, 300));
    const UrlSpec icon = test::downloadedImage(QStringLiteral("icon.png"));

    // The folder is still empty here, so the picture for number 190 stands in. The same call is
    // repeated once the file exists and must then show the file, so a fallback result may not be
    // kept.
    QImage picture = buildTitlePicture(titleBar, background, folder.directory(), icon, 190, 0,
                                       test::standInPicture);
    EXPECT_EQ(at(picture, 16, 16), test::fallbackColor(190));

    folder.writePng(QStringLiteral("icon.png"), solidImage(QSize(59, 59), Qt::magenta));
    picture = buildTitlePicture(titleBar, background, folder.directory(), icon, 190, 0,
                                test::standInPicture);
    EXPECT_EQ(at(picture, 16, 16), QColor(Qt::magenta));
}

TEST(ControlBackgroundTest, CopiesTheBackgroundUnderTheControl) {
    const QImage background = patternedBackground(QSize(240, 300));
    const QImage piece = buildControlBackground(background, QRect(10, 20, 30, 40));
    ASSERT_EQ(piece.size(), QSize(30, 40));
    EXPECT_EQ(at(piece, 0, 0), backgroundAt(10, 20));
    // The last pixel of the piece: 10 + 29 = 39 and 20 + 39 = 59.
    EXPECT_EQ(at(piece, 29, 39), backgroundAt(39, 59));
    EXPECT_TRUE(buildControlBackground(background, QRect()).isNull());
}

TEST(ChoiceBackgroundTest, SelectedEntryHasAOnePixelFrameInTheBorderColour) {
    const QImage background = patternedBackground(QSize(240, 300));
    const QRect entry(10, 20, 30, 12);
    const Rgb border = CustomCatalog().borderColor();
    // Written out as numbers rather than derived from border, so the test also pins the
    // catalogue's default border colour.
    const QColor frame(248, 151, 29);

    for (bool selected : {false, true}) {
        const QImage piece = buildChoiceBackground(background, entry, selected, border);
        ASSERT_EQ(piece.size(), entry.size());
        for (int y = 0; y < piece.height(); ++y) {
            for (int x = 0; x < piece.width(); ++x) {
                const bool onEdge =
                    x == 0 || y == 0 || x == piece.width() - 1 || y == piece.height() - 1;
                const QColor expected =
                    selected && onEdge ? frame : backgroundAt(entry.x() + x, entry.y() + y);
                // ASSERT ends the test at the first wrong pixel instead of reporting hundreds of
                // them.
                ASSERT_EQ(at(piece, x, y), expected)
                    << "selected " << selected << " at " << x << "," << y;
            }
        }
    }
}

TEST(ChoiceBackgroundTest, FrameTakesACustomizedBorderColour) {
    const QImage background = patternedBackground(QSize(240, 300));
    const QImage piece =
        buildChoiceBackground(background, QRect(0, 0, 8, 8), true, makeRgb(1, 2, 3));
    // Two opposite corners touch all four sides of the frame, and three different channel values
    // reveal swapped channels.
    EXPECT_EQ(at(piece, 0, 7), QColor(1, 2, 3));
    EXPECT_EQ(at(piece, 7, 0), QColor(1, 2, 3));
}

} // namespace
} // namespace velotrix
