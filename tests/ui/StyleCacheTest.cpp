#include "ui/StyleCache.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace velotrix {
namespace {

struct HeightCase {
    int32_t size;
    int windowWidth;
    int32_t height;
};

void PrintTo(const HeightCase& c, std::ostream* out) {
    *out << "size " << c.size << " at width " << c.windowWidth;
}

std::string heightCaseName(const testing::TestParamInfo<HeightCase>& param) {
    const int32_t size = param.param.size;
    return (size < 0 ? "SizeMinus" : "Size") + std::to_string(size < 0 ? -size : size) + "Width" +
           std::to_string(param.param.windowWidth);
}

class FontPixelHeightTest : public testing::TestWithParam<HeightCase> {};

TEST_P(FontPixelHeightTest, ScalesFromA240PixelWideWindowInSinglePrecision) {
    EXPECT_EQ(fontPixelHeight(GetParam().size, GetParam().windowWidth), GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(
    Heights, FontPixelHeightTest,
    testing::Values(HeightCase{20, 240, 20}, HeightCase{20, 480, 40}, HeightCase{14, 480, 28},
                    HeightCase{14, 320, 18}, // 18.67 truncated
                    HeightCase{14, 250, 14}, // 14.58 truncated
                    HeightCase{-7, 250, -7}, // toward zero, not down
                    HeightCase{54, 280, 62}, // single precision gives 62.999996
                    HeightCase{45, 336, 63}, // single precision gives 63, double 62.99...
                    HeightCase{20, 0, 0}),
    heightCaseName);

LabelStyle& sectionStyle(CustomCatalog& catalogue, const char* key) {
    LabelStyle* style = catalogue.labelForKey(key);
    EXPECT_NE(style, nullptr) << key;
    return *style;
}

TEST(StyleCacheTest, SlotsFollowTheirOwnOrderNotTheCataloguesOrder) {
    // Slot n gets the section style of its name; its size is 11 + n here.
    const char* keysInSlotOrder[] = {"DefaultSectionMenu",          "DefaultSectionTitle",
                                     "DefaultSectionOutputMessage", "DefaultSectionLabel",
                                     "DefaultSectionTextField",     "DefaultSectionTextMessage",
                                     "DefaultSectionBottomMessage"};
    CustomCatalog catalogue;
    for (int n = 0; n < styleSlotCount; ++n)
        sectionStyle(catalogue, keysInSlotOrder[n]).size = 11 + n;
    StyleCache cache(catalogue);
    cache.createFonts(240);
    for (int n = 0; n < styleSlotCount; ++n)
        EXPECT_EQ(cache.height(static_cast<StyleSlot>(n)), 11 + n) << keysInSlotOrder[n];
    EXPECT_EQ(static_cast<int>(StyleSlot::Menu), 0);
    EXPECT_EQ(static_cast<int>(StyleSlot::BottomMessage), styleSlotCount - 1);
}

TEST(StyleCacheTest, DefaultFontsAtTwiceTheBaseWidth) {
    const CustomCatalog catalogue;
    StyleCache cache(catalogue);
    cache.createFonts(480);
    ASSERT_TRUE(cache.created());

    const QFont& title = cache.font(StyleSlot::Title);
    EXPECT_EQ(cache.height(StyleSlot::Title), 40);
    EXPECT_EQ(title.weight(), QFont::Bold);
    EXPECT_FALSE(title.italic());
    EXPECT_FALSE(title.underline());
    // "Arial" resolves to its metric-compatible stand-in.
    EXPECT_EQ(QFontInfo(title).family(), QStringLiteral("Liberation Sans"));

    const QFont& label = cache.font(StyleSlot::Label);
    EXPECT_EQ(cache.height(StyleSlot::Label), 28);
    EXPECT_EQ(label.weight(), QFont::Normal);
    EXPECT_EQ(cache.color(StyleSlot::Label), QColor(0, 85, 150));
    EXPECT_EQ(cache.alignmentCode(StyleSlot::Label), AlignmentCode::Left);
    EXPECT_EQ(cache.alignmentCode(StyleSlot::TextMessage), AlignmentCode::Centred);
}

TEST(StyleCacheTest, TheHeightIsTheCellHeightOfTheFont) {
    const CustomCatalog catalogue;
    StyleCache cache(catalogue);
    cache.createFonts(480);
    for (StyleSlot slot : {StyleSlot::Title, StyleSlot::Label}) {
        const QFontMetrics metrics(cache.font(slot));
        const int cell = metrics.ascent() + metrics.descent();
        EXPECT_LE(cell, cache.height(slot));
        EXPECT_GE(cell, cache.height(slot) - 2);
        EXPECT_LT(cache.font(slot).pixelSize(), cache.height(slot));
    }
}

// A face is measured once; a font made later from its ratio is the largest whose cell fits,
// as one measured at its own height would be, within the pixel the rounding may take.
TEST(StyleCacheTest, FontsFromAKnownFaceRatioFitTheirCell) {
    CustomCatalog catalogue;
    for (const bool bold : {false, true}) {
        LabelStyle style = sectionStyle(catalogue, "DefaultSectionLabel");
        style.bold = bold;
        FaceCellRatios ratios;
        makeSectionFont(style, 44, &ratios);
        ASSERT_EQ(ratios.size(), 1);
        for (int32_t height = 6; height <= 120; ++height) {
            const QFont fromRatio = makeSectionFont(style, height, &ratios);
            const QFont measured = makeSectionFont(style, height);
            const QFontMetrics metrics(fromRatio);
            EXPECT_LE(metrics.ascent() + metrics.descent(), height) << height;
            EXPECT_GE(metrics.ascent() + metrics.descent(), height - 2) << height;
            EXPECT_LE(std::abs(fromRatio.pixelSize() - measured.pixelSize()), 1) << height;
        }
        EXPECT_EQ(ratios.size(), 1);
    }
}

// A font taken from its face's ratio has the size a font measured at its own height has, for
// the built-in face at every height up to the one the ratio was measured at, bold or not.
TEST(StyleCacheTest, AFontFromItsFacesRatioHasTheSizeOfOneMeasuredOnItsOwn) {
    CustomCatalog catalogue;
    for (const bool bold : {false, true}) {
        LabelStyle style = sectionStyle(catalogue, "DefaultSectionLabel");
        style.bold = bold;
        FaceCellRatios ratios;
        makeSectionFont(style, 120, &ratios);
        ASSERT_EQ(ratios.size(), 1);
        const qreal ratio = ratios.begin().value().ratio;
        for (int32_t height = 6; height <= 120; ++height) {
            EXPECT_EQ(sectionFontAtRatio(style, height, ratio).pixelSize(),
                      makeSectionFont(style, height).pixelSize())
                << height << (bold ? " bold" : "");
        }
        EXPECT_EQ(sectionFontAtRatio(style, 44, ratio).weight(), style.bold ? 700 : 400);
    }
}

// The captions of a face are drawn in the font of its largest section size, scaled by the
// painter to their own em size, so a screen sets up one font engine for them; the font of
// that size and the fonts of other faces draw themselves.
TEST(StyleCacheTest, CaptionsOfAFaceAreDrawnInItsLargestSizeScaled) {
    CustomCatalog catalogue;
    sectionStyle(catalogue, "DefaultSectionTitle").size = 22;
    sectionStyle(catalogue, "DefaultSectionMenu").size = 18;
    sectionStyle(catalogue, "DefaultSectionOutputMessage").size = 24;
    sectionStyle(catalogue, "DefaultSectionBottomMessage").underline = true;
    LabelStyle& otherFace = sectionStyle(catalogue, "DefaultSectionTextMessage");
    otherFace.fontName = QStringLiteral("DejaVu Sans");
    otherFace.size = 10;
    StyleCache cache(catalogue);
    cache.createFonts(480);

    // Asked for first, so the largest size is made for it and not the other way round.
    const CaptionFont title = cache.captionFont(StyleSlot::Title);
    const QFont& largest = cache.font(StyleSlot::OutputMessage);
    EXPECT_EQ(cache.captionFont(StyleSlot::OutputMessage).scale, 0);
    for (const StyleSlot slot : {StyleSlot::Title, StyleSlot::Menu, StyleSlot::BottomMessage}) {
        SCOPED_TRACE(static_cast<int>(slot));
        const CaptionFont caption = slot == StyleSlot::Title ? title : cache.captionFont(slot);
        const QFont& own = cache.font(slot);
        ASSERT_LT(own.pixelSize(), largest.pixelSize());
        EXPECT_EQ(caption.font.pixelSize(), largest.pixelSize());
        EXPECT_EQ(caption.font.family(), largest.family());
        EXPECT_EQ(caption.font.weight(), QFont::Bold);
        EXPECT_EQ(caption.font.underline(), own.underline());
        EXPECT_DOUBLE_EQ(caption.scale, static_cast<qreal>(own.pixelSize()) / largest.pixelSize());
    }
    EXPECT_TRUE(cache.captionFont(StyleSlot::BottomMessage).font.underline());
    EXPECT_FALSE(largest.underline());
    // The regular face has its largest size in two slots, the other face has one slot.
    for (const StyleSlot slot : {StyleSlot::Label, StyleSlot::TextField, StyleSlot::TextMessage})
        EXPECT_EQ(cache.captionFont(slot).scale, 0) << static_cast<int>(slot);
}

TEST(StyleCacheTest, TakesEveryFieldOfACustomizedStyle) {
    CustomCatalog catalogue;
    LabelStyle& label = sectionStyle(catalogue, "DefaultSectionLabel");
    label.italic = true;
    label.underline = true;
    label.bold = true;
    label.color = makeRgb(1, 2, 3);
    label.align = QStringLiteral("right");
    label.fontName = QString(40, QLatin1Char('F'));
    StyleCache cache(catalogue);
    cache.createFonts(240);

    const QFont& font = cache.font(StyleSlot::Label);
    EXPECT_TRUE(font.italic());
    EXPECT_TRUE(font.underline());
    EXPECT_FALSE(font.strikeOut());
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_EQ(font.family(), QString(maxFontNameLength, QLatin1Char('F')));
    EXPECT_EQ(cache.color(StyleSlot::Label), QColor(1, 2, 3));
    EXPECT_EQ(cache.alignment(StyleSlot::Label), QStringLiteral("right"));
    EXPECT_EQ(cache.alignmentCode(StyleSlot::Label), AlignmentCode::Right);
}

TEST(StyleCacheTest, FontsAreMadeOnceUntilReset) {
    CustomCatalog catalogue;
    StyleCache cache(catalogue);
    EXPECT_FALSE(cache.created());
    cache.createFonts(240);
    cache.createFonts(480);
    EXPECT_EQ(cache.height(StyleSlot::Title), 20);

    sectionStyle(catalogue, "DefaultSectionTitle").size = 10;
    cache.createFonts(480);
    EXPECT_EQ(cache.height(StyleSlot::Title), 20);

    cache.reset();
    EXPECT_FALSE(cache.created());
    cache.createFonts(480);
    EXPECT_EQ(cache.height(StyleSlot::Title), 20); // 10 at twice the width
    EXPECT_EQ(cache.height(StyleSlot::Menu), 40);
}

// A resized window scales the fonts it has: every slot's height and font follow the new
// width, from the styles read when the fonts were made; before that, or at the same width,
// nothing changes.
TEST(StyleCacheTest, ScalingFollowsTheWidthFromTheStylesTheFontsWereMadeFrom) {
    CustomCatalog catalogue;
    StyleCache cache(catalogue);
    cache.scaleFonts(480);
    EXPECT_FALSE(cache.created()) << "scaling makes no fonts";

    cache.createFonts(240);
    const int emAt240 = QFontInfo(cache.font(StyleSlot::Menu)).pixelSize();
    sectionStyle(catalogue, "DefaultSectionMenu").size = 5; // read only by createFonts
    cache.scaleFonts(480);
    EXPECT_EQ(cache.width(), 480);
    const CustomCatalog defaults;
    StyleCache made(defaults);
    made.createFonts(480);
    for (int n = 0; n < styleSlotCount; ++n) {
        const auto slot = static_cast<StyleSlot>(n);
        EXPECT_EQ(cache.height(slot), made.height(slot)) << n;
        EXPECT_EQ(QFontInfo(cache.font(slot)).pixelSize(), QFontInfo(made.font(slot)).pixelSize())
            << n;
    }
    EXPECT_GT(QFontInfo(cache.font(StyleSlot::Menu)).pixelSize(), emAt240);

    cache.scaleFonts(240);
    EXPECT_EQ(QFontInfo(cache.font(StyleSlot::Menu)).pixelSize(), emAt240);
}

// A font is set up only when asked for, but always from the style as it was when the fonts
// were made: a customization changed since then shows only after reset.
TEST(StyleCacheTest, AFontAskedForLaterIsTheOneOfTheStyleWhenTheFontsWereMade) {
    CustomCatalog catalogue;
    StyleCache cache(catalogue);
    cache.createFonts(240);
    LabelStyle& label = sectionStyle(catalogue, "DefaultSectionLabel");
    label.bold = true;
    label.italic = true;
    label.fontName = QStringLiteral("Changed Face");

    const QFont& font = cache.font(StyleSlot::Label);
    EXPECT_EQ(font.weight(), QFont::Normal);
    EXPECT_FALSE(font.italic());
    EXPECT_EQ(font.family(), QStringLiteral("Arial"));

    cache.reset();
    cache.createFonts(240);
    EXPECT_EQ(cache.font(StyleSlot::Label).weight(), QFont::Bold);
    EXPECT_TRUE(cache.font(StyleSlot::Label).italic());
    EXPECT_EQ(cache.font(StyleSlot::Label).family(), QStringLiteral("Changed Face"));
}

TEST(AlignmentCodeTest, OnlyExactLeftAndRightAreNotCentred) {
    struct Case {
        const char* align;
        AlignmentCode code;
    };
    const Case cases[] = {{"right", AlignmentCode::Right},    {"left", AlignmentCode::Left},
                          {"Left", AlignmentCode::Centred},   {"RIGHT", AlignmentCode::Centred},
                          {"right ", AlignmentCode::Centred}, {"center", AlignmentCode::Centred},
                          {"", AlignmentCode::Centred}};
    for (const Case& c : cases)
        EXPECT_EQ(alignmentCodeOf(QString::fromLatin1(c.align)), c.code) << c.align;
    // The codes are the numbers the drawing code passes on.
    EXPECT_EQ(static_cast<int>(AlignmentCode::Left), 0);
    EXPECT_EQ(static_cast<int>(AlignmentCode::Centred), 1);
    EXPECT_EQ(static_cast<int>(AlignmentCode::Right), 2);
}

} // namespace
} // namespace velotrix
