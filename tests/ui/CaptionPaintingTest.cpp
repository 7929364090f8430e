/*
 * Draws captions onto plain images and checks the pixels that result. The helper paint fills a
 * canvas with the paper colour, calls paintCaption on it and returns the image; the tests then
 * read single pixels, compare whole images or use inkBounds to find where the drawing landed.
 * Positions are checked with small tolerances because they depend on glyph shapes, while clipping
 * edges must match exactly.
 */
#include "ui/CaptionPainting.h"

#include "ControlTestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace velotrix {
namespace {

// Paper and ink differ strongly in all three channels, so drawn pixels stand out from untouched
// ones.
const QColor paper(0, 0, 200);
const QColor ink(250, 250, 0);

CaptionStyle inkStyle(AlignmentCode alignment) {
    CaptionStyle style;
    style.font = testFont(20);
    style.color = ink;
    style.alignment = alignment;
    return style;
}

// The canvas may be larger than the client, so that drawing outside the client shows up on the
// paper around it.
QImage paint(QSize canvas, QRect client, const QImage& background, QRect textRect,
             const QString& text, const CaptionStyle& style) {
    QImage image = solidImage(canvas, paper);
    QPainter painter(&image);
    paintCaption(painter, client, background, textRect, text, style);
    return image;
}

TEST(CaptionPainting, TextAreasClearTheTitleIconAndIndentChoices) {
    // The title's indent follows its height: 34 gives 34 + 9 = 43 and leaves 200 - 43 = 157 pixels
    // of width, and 46 gives 55 and 145. A choice is indented by a fixed 3 pixels.
    EXPECT_EQ(titleTextRect(QRect(0, 0, 200, 34)), QRect(43, 0, 157, 34));
    EXPECT_EQ(titleTextRect(QRect(0, 0, 200, 46)), QRect(55, 0, 145, 46));
    EXPECT_EQ(choiceTextRect(QRect(0, 0, 80, 20)), QRect(3, 0, 77, 20));
}

TEST(CaptionPainting, BackgroundIsAPatternFromTheClientCorner) {
    QImage tile = solidImage(QSize(4, 4), QColor(10, 20, 30));
    // A single red pixel in the tile's own corner shows where each repetition starts.
    tile.setPixelColor(0, 0, QColor(200, 0, 0));
    const QImage image = paint(QSize(40, 40), QRect(10, 10, 20, 20), tile, QRect(), QString(),
                               inkStyle(AlignmentCode::Left));
    EXPECT_EQ(image.pixelColor(10, 10), QColor(200, 0, 0));
    // This point lies 4 and 8 pixels from the client's corner, both multiples of the tile size, so
    // it is red again. A pattern counted from the canvas corner would put a dark pixel at (10,
    // 10), which is 2 pixels into a tile both ways.
    EXPECT_EQ(image.pixelColor(14, 18), QColor(200, 0, 0)) << "tiled";
    EXPECT_EQ(image.pixelColor(11, 10), QColor(10, 20, 30));
    EXPECT_EQ(image.pixelColor(9, 10), paper) << "nothing outside the client";
    // The client covers 10 to 29 in both directions, so this is the first pixel beyond its lower
    // right corner.
    EXPECT_EQ(image.pixelColor(30, 30), paper);
}

TEST(CaptionPainting, NoBackgroundLeavesWhatLiesUnder) {
    // With a null background and an empty text there is nothing to draw, so any changed pixel
    // would come from an unwanted fill.
    const QImage image = paint(QSize(40, 40), QRect(0, 0, 40, 40), QImage(), QRect(), QString(),
                               inkStyle(AlignmentCode::Left));
    EXPECT_TRUE(inkBounds(image, paper).isNull());
}

TEST(CaptionPainting, ALongTitleIsClippedAtTheRightEdgeAndNeverCoversTheIcon) {
    const QRect client(0, 0, 100, 34);
    const QImage image =
        paint(QSize(300, 34), client, QImage(), titleTextRect(client),
              QStringLiteral("WWWWWWWWWWWWWWWWWWWW"), inkStyle(AlignmentCode::Centred));
    const QRect drawn = inkBounds(image, paper);
    ASSERT_FALSE(drawn.isNull());
    EXPECT_GE(drawn.left(), 43);
    // Exact equality shows two things: the text reaches the last column of the client, 99, and
    // stops there.
    EXPECT_EQ(drawn.right(), 99);
}

struct AlignmentCase {
    const char* name;
    AlignmentCode alignment;
};

// GoogleTest finds this function by its name and argument type and prints the case's name in
// messages instead of its raw bytes.
void PrintTo(const AlignmentCase& c, std::ostream* out) {
    *out << c.name;
}

// Both parameterised tests on this suite run for all three alignments. The second is defined after
// the instantiation and still takes part, because GoogleTest combines them when the program
// starts.
class CaptionAlignmentTest : public testing::TestWithParam<AlignmentCase> {};

TEST_P(CaptionAlignmentTest, PlacesTheTextInTheTextAreaFromItsTop) {
    const QRect client(0, 0, 240, 60);
    const QRect area = titleTextRect(client);
    const QImage image = paint(client.size(), client, QImage(), area, QStringLiteral("Wm"),
                               inkStyle(GetParam().alignment));
    const QRect drawn = inkBounds(image, paper);
    ASSERT_FALSE(drawn.isNull());
    EXPECT_LT(drawn.top(), 10) << "laid out from the top, not centred vertically";
    switch (GetParam().alignment) {
    case AlignmentCode::Left:
        EXPECT_GE(drawn.left(), area.left());
        // A letter rarely begins exactly at its origin, so up to 3 pixels of side space are
        // allowed; the right edge gets the same margin.
        EXPECT_LE(drawn.left(), area.left() + 3);
        break;
    case AlignmentCode::Right:
        EXPECT_LE(drawn.right(), area.right());
        EXPECT_GE(drawn.right(), area.right() - 3);
        break;
    case AlignmentCode::Centred:
        EXPECT_NEAR(drawn.center().x(), area.center().x(), 3);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Alignments, CaptionAlignmentTest,
                         testing::Values(AlignmentCase{"Left", AlignmentCode::Left},
                                         AlignmentCase{"Right", AlignmentCode::Right},
                                         AlignmentCase{"Centred", AlignmentCode::Centred}),
                         [](const testing::TestParamInfo<AlignmentCase>& param) {
                             return std::string(param.param.name);
                         });

// A caption drawn in a larger font scaled down to its own size covers the pixels its own font
// would, within one pixel at each edge, for every alignment and over two lines; one that does
// not fit is still clipped at its area.
TEST_P(CaptionAlignmentTest, AScaledFontPlacesTheTextAsTheCaptionsOwnFont) {
    const QRect client(0, 0, 480, 100);
    const QRect area = titleTextRect(client);
    CaptionStyle own = inkStyle(GetParam().alignment);
    own.font = testFont(35);
    own.font.setBold(true);
    // Copied once the own font is complete, so the two styles differ in drawnFont alone and any
    // shift comes from the scaling.
    CaptionStyle scaled = own;
    scaled.drawnFont.font = testFont(42);
    scaled.drawnFont.font.setBold(true);
    // The factor brings the size of 42 back to the caption's own 35.
    scaled.drawnFont.scale = 35.0 / 42.0;
    for (const QString& text :
         {QStringLiteral("Velotrix Code"), QStringLiteral("One\nTwo Lines")}) {
        SCOPED_TRACE(text.toStdString());
        const QRect expected =
            inkBounds(paint(client.size(), client, QImage(), area, text, own), paper);
        const QRect drawn =
            inkBounds(paint(client.size(), client, QImage(), area, text, scaled), paper);
        // Without this, two empty drawings would agree with each other and pass.
        ASSERT_FALSE(expected.isNull());
        EXPECT_NEAR(drawn.left(), expected.left(), 1);
        EXPECT_NEAR(drawn.right(), expected.right(), 1);
        EXPECT_NEAR(drawn.top(), expected.top(), 1);
        EXPECT_NEAR(drawn.bottom(), expected.bottom(), 1);
    }
    const QImage clipped = paint(client.size(), client, QImage(), area,
                                 QStringLiteral("WWWWWWWWWWWWWWWWWWWW"), scaled);
    // The clip has to stay at the area's real edge although the text is drawn through a scale.
    EXPECT_EQ(inkBounds(clipped, paper).right(), area.right());
    EXPECT_GE(inkBounds(clipped, paper).left(), area.left());
}

// Wrapped text keeps its own font, whose metrics its line breaks were laid out with.
TEST(CaptionPainting, WrappedTextIsDrawnInItsOwnFont) {
    const QRect client(0, 0, 200, 120);
    CaptionStyle own = inkStyle(AlignmentCode::Centred);
    own.wordWrap = true;
    CaptionStyle scaled = own;
    // A drawn font is set here as well, but with word wrap on it must have no effect, so the
    // images are compared pixel for pixel instead of within a margin.
    scaled.drawnFont = {testFont(30), 20.0 / 30.0};
    const QString text = QStringLiteral("A message long enough to take three lines");
    EXPECT_EQ(paint(client.size(), client, QImage(), client, text, scaled),
              paint(client.size(), client, QImage(), client, text, own));
}

TEST(CaptionPainting, ALineBreakStartsANewLine) {
    const QRect client(0, 0, 200, 80);
    const CaptionStyle style = inkStyle(AlignmentCode::Left);
    const QImage one = paint(client.size(), client, QImage(), client, QStringLiteral("W"), style);
    const QImage two =
        paint(client.size(), client, QImage(), client, QStringLiteral("W\nW"), style);
    const QRect first = inkBounds(one, paper);
    const QRect both = inkBounds(two, paper);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(both.left(), first.left());
    EXPECT_EQ(both.width(), first.width());
    // Had the break been ignored, the two letters would stand side by side and the width would
    // grow. Equal left edge and width, with the bottom at least 18 pixels lower, put the second
    // letter on a line of its own.
    EXPECT_GE(both.bottom(), first.bottom() + 18);
}

} // namespace
} // namespace velotrix
