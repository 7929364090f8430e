// The pictures screens draw, made at a display's device pixels: the built-in artwork rendered
// at the drawn size (never a pixel-doubled small raster), downloaded files scaled smoothly,
// and every picture made once per source, size and ratio for all screens, within a bound.
#include "ui/ScreenPictures.h"

#include "TestImages.h"
#include "ui/BuiltinPictures.h"
#include "ui/Pictures.h"
#include "ui/StyleCache.h"

#include <QColor>
#include <QImage>
#include <QSet>
#include <gtest/gtest.h>
#include <string>

namespace velotrix {
namespace {

constexpr qreal doubleDensity = 2.0;

// True when every 2 x 2 block of device pixels has one colour: a picture stretched from one of
// half the size without smoothing.
bool isPixelDoubled(const QImage& image) {
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y + 1 < pixels.height(); y += 2) {
        for (int x = 0; x + 1 < pixels.width(); x += 2) {
            const QRgb corner = pixels.pixel(x, y);
            if (pixels.pixel(x + 1, y) != corner || pixels.pixel(x, y + 1) != corner ||
                pixels.pixel(x + 1, y + 1) != corner) {
                return false;
            }
        }
    }
    return true;
}

// The distinct colours along row y: a hard edge between two colours has two, a smooth one
// more.
int coloursInRow(const QImage& image, int y) {
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    for (int x = 0; x < pixels.width(); ++x) {
        colours.insert(pixels.pixel(x, y));
    }
    return static_cast<int>(colours.size());
}

struct IconCase {
    const char* name;
    int number;
    int side; // logical pixels
};

class BuiltinIconAtDoubleDensity : public testing::TestWithParam<IconCase> {};

// A menu icon, the title bar's icon and the application icon of title bars, drawn at sizes
// other than their own.
TEST_P(BuiltinIconAtDoubleDensity, IsTheArtworkRenderedAtTheDevicePixels) {
    const IconCase& icon = GetParam();
    const test::ImageFolder folder;
    const QImage drawn =
        buildIcon(folder.directory(), test::downloadedImage(QStringLiteral("none.png")),
                  icon.number, QSize(icon.side, icon.side), doubleDensity, builtinPicture);
    ASSERT_EQ(drawn.size(), QSize(2 * icon.side, 2 * icon.side));
    EXPECT_EQ(drawn.devicePixelRatio(), doubleDensity);
    EXPECT_EQ(drawn.deviceIndependentSize(), QSizeF(icon.side, icon.side));
    // Exactly the artwork rendered at those pixels, its white left out.
    const QImage direct = whiteKeyed(builtinPicture(icon.number, drawn.size()))
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage compared = drawn;
    compared.setDevicePixelRatio(1.0);
    EXPECT_EQ(compared, direct);
    EXPECT_FALSE(isPixelDoubled(drawn));
}

INSTANTIATE_TEST_SUITE_P(
    ScreenPictures, BuiltinIconAtDoubleDensity,
    testing::Values(IconCase{"menuIconAt96", 192, 96}, IconCase{"menuIconAt59", 185, 59},
                    IconCase{"titleIconAt28", 200, 28}, IconCase{"titleIconAt480", 190, 480}),
    [](const testing::TestParamInfo<IconCase>& param) { return std::string(param.param.name); });

TEST(ScreenBackgroundAtDoubleDensity, IsTheArtworkRenderedAtTheClientAreasDevicePixels) {
    const test::ImageFolder folder;
    const QImage background =
        buildScreenBackground(folder.directory(), test::downloadedImage(QStringLiteral("no.png")),
                              QSize(240, 320), builtinPicture, doubleDensity);
    ASSERT_EQ(background.size(), QSize(480, 640));
    EXPECT_EQ(background.devicePixelRatio(), doubleDensity);
    EXPECT_EQ(background.format(), QImage::Format_RGB32);
    QImage compared = background;
    compared.setDevicePixelRatio(1.0);
    EXPECT_EQ(compared, builtinPicture(backgroundPicture, QSize(480, 640)));
    EXPECT_FALSE(isPixelDoubled(background));
}

// A 4 x 4 file, left half black and right half pure red: drawn at 16 x 16 logical pixels on a
// double-density display, the edge between the halves blends.
TEST(DownloadedIconAtDoubleDensity, IsScaledSmoothlyToTheDevicePixels) {
    const test::ImageFolder folder;
    QImage file(4, 4, QImage::Format_RGB32);
    file.fill(Qt::black);
    for (int y = 0; y < 4; ++y) {
        file.setPixel(2, y, qRgb(255, 0, 0));
        file.setPixel(3, y, qRgb(255, 0, 0));
    }
    folder.writePng(QStringLiteral("icon.png"), file);
    const QImage drawn =
        buildIcon(folder.directory(), test::downloadedImage(QStringLiteral("icon.png")), 190,
                  QSize(16, 16), doubleDensity, test::standInPicture);
    ASSERT_EQ(drawn.size(), QSize(32, 32));
    EXPECT_EQ(drawn.devicePixelRatio(), doubleDensity);
    EXPECT_GT(coloursInRow(drawn, 16), 4);
    const QColor middle = drawn.pixelColor(15, 16);
    EXPECT_GT(middle.red(), 0);
    EXPECT_LT(middle.red(), 255);
    EXPECT_EQ(QColor(drawn.pixel(0, 16)), QColor(Qt::black));
    EXPECT_EQ(QColor(drawn.pixel(31, 16)), QColor(Qt::red));
}

// Pure white is left out before the scaling, so that no white fringe stays around the artwork
// and a keyed pixel lends no colour to its neighbours.
TEST(DownloadedIconAtDoubleDensity, WhiteIsLeftOutBeforeTheScaling) {
    const test::ImageFolder folder;
    QImage file(4, 4, QImage::Format_RGB32);
    file.fill(Qt::white);
    file.setPixel(0, 0, qRgb(0, 0, 255));
    folder.writePng(QStringLiteral("icon.png"), file);
    const QImage drawn =
        buildIcon(folder.directory(), test::downloadedImage(QStringLiteral("icon.png")), 190,
                  QSize(8, 8), doubleDensity, test::standInPicture);
    ASSERT_EQ(drawn.size(), QSize(16, 16));
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            if (pixel.alpha() > 0) {
                EXPECT_EQ(pixel.red(), 0) << x << "," << y;
                EXPECT_EQ(pixel.green(), 0) << x << "," << y;
            }
        }
    }
    EXPECT_EQ(qAlpha(drawn.pixel(15, 15)), 0);
    EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 255);
}

// The piece of a double-density background under a control keeps its ratio and copies the
// device pixels one to one; a frame is one logical pixel, two device pixels, wide.
TEST(ControlPiecesAtDoubleDensity, CopyDevicePixelsOneToOne) {
    QImage background(480, 640, QImage::Format_RGB32);
    for (int y = 0; y < background.height(); ++y) {
        for (int x = 0; x < background.width(); ++x) {
            background.setPixel(x, y, qRgb(x % 256, y % 256, 9));
        }
    }
    background.setDevicePixelRatio(doubleDensity);
    const QImage piece = buildControlBackground(background, QRect(10, 20, 30, 40));
    ASSERT_EQ(piece.size(), QSize(60, 80));
    EXPECT_EQ(piece.devicePixelRatio(), doubleDensity);
    EXPECT_EQ(QColor(piece.pixel(0, 0)), QColor(20, 40, 9));
    EXPECT_EQ(QColor(piece.pixel(1, 1)), QColor(21, 41, 9));
    EXPECT_EQ(QColor(piece.pixel(59, 79)), QColor(79, 119, 9));

    const Rgb border = 0x00FF0000;
    const QImage framed = buildChoiceBackground(background, QRect(10, 20, 30, 40), true, border);
    for (const QPoint inFrame : {QPoint(0, 40), QPoint(1, 40), QPoint(58, 40), QPoint(59, 40),
                                 QPoint(30, 0), QPoint(30, 1), QPoint(30, 78), QPoint(30, 79)}) {
        EXPECT_EQ(QColor(framed.pixel(inFrame)), toQColor(border))
            << inFrame.x() << "," << inFrame.y();
    }
    EXPECT_EQ(QColor(framed.pixel(2, 40)), QColor(22, 80, 9));

    const QImage title = composeTitlePicture(QSize(240, 34), background, QImage(), 5);
    ASSERT_EQ(title.size(), QSize(480, 68));
    EXPECT_EQ(QColor(title.pixel(3, 7)), QColor(3, 17, 9));
}

class ScreenPicturesCache : public testing::Test {
protected:
    QImage icon(QSize size, qreal ratio, int fallback = 192) {
        return pictures.icon(folder.directory(), test::downloadedImage(QStringLiteral("x.png")),
                             fallback, size, ratio, builtinPicture);
    }

    test::ImageFolder folder;
    ScreenPictures pictures;
};

TEST_F(ScreenPicturesCache, MakesEachPictureOncePerSourceSizeAndRatio) {
    const QImage first = icon(QSize(40, 40), doubleDensity);
    EXPECT_EQ(icon(QSize(40, 40), doubleDensity).cacheKey(), first.cacheKey());
    EXPECT_NE(icon(QSize(40, 40), 1.0).cacheKey(), first.cacheKey());
    EXPECT_NE(icon(QSize(41, 41), doubleDensity).cacheKey(), first.cacheKey());
    EXPECT_NE(icon(QSize(40, 40), doubleDensity, 193).cacheKey(), first.cacheKey());
    EXPECT_EQ(icon(QSize(40, 40), doubleDensity).cacheKey(), first.cacheKey());

    const UrlSpec none = test::downloadedImage(QStringLiteral("none.png"));
    const QImage background =
        pictures.background(folder.directory(), none, QSize(240, 320), builtinPicture, 2.0);
    EXPECT_EQ(pictures.background(folder.directory(), none, QSize(240, 320), builtinPicture, 2.0)
                  .cacheKey(),
              background.cacheKey());
    EXPECT_EQ(
        pictures.background(folder.directory(), none, QSize(240, 320), builtinPicture, 1.0).size(),
        QSize(240, 320));

    pictures.reset();
    EXPECT_NE(icon(QSize(40, 40), doubleDensity).cacheKey(), first.cacheKey());
}

// A resized window asks for ever new sizes: only the most recently used are kept.
TEST_F(ScreenPicturesCache, KeepsOnlyTheMostRecentlyUsed) {
    const QImage kept = icon(QSize(20, 20), 1.0);
    const QImage dropped = icon(QSize(21, 21), 1.0);
    for (int side = 0; side < static_cast<int>(ScreenPictures::maxIcons) - 2; ++side) {
        icon(QSize(30 + side, 30 + side), 1.0);
    }
    EXPECT_EQ(icon(QSize(20, 20), 1.0).cacheKey(), kept.cacheKey()); // used again: stays
    icon(QSize(200, 200), 1.0);                                      // one too many
    EXPECT_EQ(icon(QSize(20, 20), 1.0).cacheKey(), kept.cacheKey());
    EXPECT_NE(icon(QSize(21, 21), 1.0).cacheKey(), dropped.cacheKey());

    const UrlSpec none = test::downloadedImage(QStringLiteral("none.png"));
    const QImage first =
        pictures.background(folder.directory(), none, QSize(100, 100), builtinPicture, 1.0);
    for (int side = 0; side < static_cast<int>(ScreenPictures::maxBackgrounds); ++side) {
        pictures.background(folder.directory(), none, QSize(101 + side, 100), builtinPicture, 1.0);
    }
    EXPECT_NE(pictures.background(folder.directory(), none, QSize(100, 100), builtinPicture, 1.0)
                  .cacheKey(),
              first.cacheKey());
}

TEST_F(ScreenPicturesCache, WindowIconIsSixteenLogicalPixelsAtTheRatio) {
    const QIcon single = pictures.windowIcon(builtinPicture, 1.0);
    EXPECT_EQ(pictures.windowIcon(builtinPicture, 1.0).cacheKey(), single.cacheKey());
    const QIcon doubled = pictures.windowIcon(builtinPicture, doubleDensity);
    const QPixmap pixmap = doubled.pixmap(QSize(16, 16), doubleDensity);
    EXPECT_EQ(pixmap.size(), QSize(32, 32));
    QImage compared = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    compared.setDevicePixelRatio(1.0);
    EXPECT_EQ(compared, builtinPicture(windowIconPicture, QSize(32, 32)));
}

} // namespace
} // namespace velotrix
