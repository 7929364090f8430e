// The built-in pictures: each number renders at its own pixel size with real artwork, the
// icons stand on pure white that reaches every edge (the colour drawn transparent), and
// numbers without a picture give nothing.
#include "ui/BuiltinPictures.h"

#include <QColor>
#include <QImage>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace velotrix {
namespace {

// The kind decides which extra suite a picture goes through; the size and artwork checks run for
// every kind.
enum class Kind { WindowIcon, Background, WhiteKeyedIcon };

struct PictureCase {
    int number;
    int width;
    int height;
    Kind kind;
};

// Gives 22 cases: the four listed ones and the 18 numbers from 182 to 199. Number 200 is listed
// apart because it is 28 pixels wide instead of 59.
std::vector<PictureCase> allPictureCases() {
    std::vector<PictureCase> cases{
        {128, 48, 48, Kind::WindowIcon},
        {177, 16, 16, Kind::WindowIcon},
        {181, 300, 300, Kind::Background},
        {200, 28, 28, Kind::WhiteKeyedIcon},
    };
    for (int number = 182; number <= 199; ++number) {
        cases.push_back({number, 59, 59, Kind::WhiteKeyedIcon});
    }
    return cases;
}

std::vector<PictureCase> casesOf(Kind kind) {
    std::vector<PictureCase> selected;
    for (const PictureCase& pictureCase : allPictureCases()) {
        if (pictureCase.kind == kind) {
            selected.push_back(pictureCase);
        }
    }
    return selected;
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique, so each number may appear only once in a suite.
std::string caseName(const testing::TestParamInfo<PictureCase>& info) {
    return "picture" + std::to_string(info.param.number);
}

// Alpha plays no part here, so a transparent pixel with white colour values would count as white
// too.
bool isPureWhite(QRgb pixel) {
    return qRed(pixel) == 255 && qGreen(pixel) == 255 && qBlue(pixel) == 255;
}

int countPixels(const QImage& image, bool (*matches)(QRgb)) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += matches(image.pixel(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// The pure white pixels along the four edges of the image.
int whiteEdgePixels(const QImage& image) {
    int white = 0;
    // The top and bottom rows include the corners, so the side columns below run from row 1 to the
    // last but one and count no corner twice. The image must be at least two pixels in each
    // direction for this to hold.
    for (int x = 0; x < image.width(); ++x) {
        white += isPureWhite(image.pixel(x, 0)) ? 1 : 0;
        white += isPureWhite(image.pixel(x, image.height() - 1)) ? 1 : 0;
    }
    for (int y = 1; y < image.height() - 1; ++y) {
        white += isPureWhite(image.pixel(0, y)) ? 1 : 0;
        white += isPureWhite(image.pixel(image.width() - 1, y)) ? 1 : 0;
    }
    return white;
}

class EveryBuiltinPicture : public testing::TestWithParam<PictureCase> {};

TEST_P(EveryBuiltinPicture, RendersAtItsExactSizeWithArtwork) {
    const PictureCase& expected = GetParam();
    const QImage image = builtinPicture(expected.number);
    // A null image ends the test here, before its size and pixels are examined.
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(expected.width, expected.height));
    EXPECT_EQ(builtinPictureSize(expected.number), QSize(expected.width, expected.height));

    // The set keeps one entry per distinct pixel value, so at least nine different values are
    // needed to pass.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(image.pixel(x, y));
        }
    }
    // Artwork with fills, strokes and antialiasing, not a flat or nearly flat canvas.
    EXPECT_GT(colours.size(), 8);
}

INSTANTIATE_TEST_SUITE_P(BuiltinPictures, EveryBuiltinPicture, testing::ValuesIn(allPictureCases()),
                         caseName);

class WhiteKeyedIcon : public testing::TestWithParam<PictureCase> {};

TEST_P(WhiteKeyedIcon, StandsOnPureWhiteThatReachesEveryEdge) {
    const QImage image = builtinPicture(GetParam().number);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.format(), QImage::Format_RGB32);

    // The artwork keeps clear of the edges, so the screen background shows all around it.
    const int edgePixels = 2 * image.width() + 2 * (image.height() - 2);
    EXPECT_EQ(whiteEdgePixels(image), edgePixels);

    // The artwork fills a good part of the square rather than a speck in its middle.
    const int area = image.width() * image.height();
    // Every pixel that isn't pure white counts as drawn. For 59 by 59 the area is 3481, so more
    // than 580 pixels must be drawn; for 28 by 28, more than 130.
    const int drawn = area - countPixels(image, isPureWhite);
    EXPECT_GT(drawn, area / 6);
}

INSTANTIATE_TEST_SUITE_P(BuiltinPictures, WhiteKeyedIcon,
                         testing::ValuesIn(casesOf(Kind::WhiteKeyedIcon)), caseName);

class WindowIcon : public testing::TestWithParam<PictureCase> {};

TEST_P(WindowIcon, HasTransparentCornersAndAnOpaqueMiddle) {
    const QImage image = builtinPicture(GetParam().number);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    // One value serves both axes because the window icons are square, 48 or 16 pixels a side.
    const int last = image.width() - 1;
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)}) {
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << "corner " << corner.x() << "," << corner.y();
    }
    // For the 48-pixel icon this is the pixel at (24, 24).
    EXPECT_EQ(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
}

INSTANTIATE_TEST_SUITE_P(BuiltinPictures, WindowIcon, testing::ValuesIn(casesOf(Kind::WindowIcon)),
                         caseName);

TEST(BuiltinBackground, IsOpaqueAndLightWithoutPureWhite) {
    const QImage image = builtinPicture(181);
    ASSERT_FALSE(image.isNull());
    EXPECT_FALSE(image.hasAlphaChannel());
    EXPECT_EQ(countPixels(image, isPureWhite), 0);
    // Dark blue section text (red 0, green 85, blue 150) must stay readable everywhere.
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
        }
    }
    EXPECT_GT(darkest, 180);
}

TEST(BuiltinPictures, FallbackIconsAreAllDifferent) {
    std::vector<QImage> icons;
    for (int number = 182; number <= 200; ++number) {
        // The position in the list plus 182 is the picture number, which the failure message
        // relies on.
        icons.push_back(builtinPicture(number));
    }
    for (size_t first = 0; first < icons.size(); ++first) {
        for (size_t second = first + 1; second < icons.size(); ++second) {
            // Images of different sizes are unequal whatever they show, so number 200 differs from
            // the others by its size alone; for the rest the pixels decide.
            EXPECT_NE(icons[first], icons[second])
                << "pictures " << 182 + first << " and " << 182 + second;
        }
    }
}

TEST(BuiltinPictures, NumbersWithoutAPictureGiveNothing) {
    // Includes the direct neighbours of the valid numbers, such as 127 and 129 around 128, to
    // catch a range that is one too wide, as well as negative, zero and large values.
    for (const int number : {-1, 0, 1, 127, 129, 176, 178, 180, 201, 1000}) {
        EXPECT_TRUE(builtinPicture(number).isNull()) << number;
        EXPECT_TRUE(builtinPictureSize(number).isEmpty()) << number;
    }
}

} // namespace
} // namespace velotrix
