#include "ui/CaptionPainting.h"

#include "ControlTestSupport.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace velotrix {
namespace {

const QColor paper(0, 0, 200);
const QColor ink(250, 250, 0);

CaptionStyle inkStyle(AlignmentCode alignment) {
    return {testFont(20), ink, alignment};
}

QImage paint(QSize canvas, QRect client, const QImage& background, QRect textRect,
             const QString& text, const CaptionStyle& style) {
    QImage image = solidImage(canvas, paper);
    QPainter painter(&image);
    paintCaption(painter, client, background, textRect, text, style);
    return image;
}

TEST(CaptionPainting, TextAreasClearTheTitleIconAndIndentChoices) {
    EXPECT_EQ(titleTextRect(QRect(0, 0, 200, 34)), QRect(43, 0, 157, 34));
    EXPECT_EQ(titleTextRect(QRect(0, 0, 200, 46)), QRect(55, 0, 145, 46));
    EXPECT_EQ(choiceTextRect(QRect(0, 0, 80, 20)), QRect(3, 0, 77, 20));
}

TEST(CaptionPainting, BackgroundIsAPatternFromTheClientCorner) {
    QImage tile = solidImage(QSize(4, 4), QColor(10, 20, 30));
    tile.setPixelColor(0, 0, QColor(200, 0, 0));
    const QImage image = paint(QSize(40, 40), QRect(10, 10, 20, 20), tile, QRect(), QString(),
                               inkStyle(AlignmentCode::Left));
    EXPECT_EQ(image.pixelColor(10, 10), QColor(200, 0, 0));
    EXPECT_EQ(image.pixelColor(14, 18), QColor(200, 0, 0)) << "tiled";
    EXPECT_EQ(image.pixelColor(11, 10), QColor(10, 20, 30));
    EXPECT_EQ(image.pixelColor(9, 10), paper) << "nothing outside the client";
    EXPECT_EQ(image.pixelColor(30, 30), paper);
}

TEST(CaptionPainting, NoBackgroundLeavesWhatLiesUnder) {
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
    EXPECT_EQ(drawn.right(), 99);
}

struct AlignmentCase {
    const char* name;
    AlignmentCode alignment;
};

void PrintTo(const AlignmentCase& c, std::ostream* out) {
    *out << c.name;
}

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
    EXPECT_GE(both.bottom(), first.bottom() + 18);
}

} // namespace
} // namespace velotrix
