/*
 * Grabs a TitleBar into an image and checks single pixels and the bounds of its text against flat,
 * known colours. The fixture changes the DefaultSectionTitle label in the catalogue, then has the
 * style cache create its fonts, and each test builds its own bar from that cache. Tests of the
 * text put a plain picture behind it, so whatever differs from the bar colour is the title.
 */
#include "ui/TitleBar.h"

#include "ControlTestSupport.h"
#include "custom/CustomCatalog.h"
#include "ui/ControlIdentity.h"
#include "ui/Pictures.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace velotrix {
namespace {

// Has to equal the colour the fixture gives the label, as the drawing test looks for it in the
// pixels.
const QColor titleColor(250, 240, 0);
const QColor barColor(0, 0, 180);

// Only exact matches count, so the blended edges of letters are passed over and some fully covered
// pixel is needed.
bool containsColor(const QImage& image, QColor color) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == color) {
                return true;
            }
        }
    }
    return false;
}

class TitleBarTest : public testing::Test {
protected:
    // The label is edited before createFonts so that the fonts are made from the new size and
    // weight. The cache is built on the catalogue, which is why the catalogue is declared first.
    TitleBarTest() : styles(catalogue) {
        LabelStyle& title = *catalogue.labelForKey("DefaultSectionTitle");
        title.color = makeRgb(250, 240, 0);
        title.align = QStringLiteral("left");
        title.size = 20;
        title.bold = true;
        styles.createFonts(240);
        screen.resize(240, 320);
    }

    CustomCatalog catalogue;
    StyleCache styles;
    QWidget screen;
};

TEST_F(TitleBarTest, IsControl2000AtItsRectangleAndNeverTakesTheFocus) {
    TitleBar bar(QStringLiteral("Title"), QRect(0, 0, 240, 34), &screen, styles);
    EXPECT_EQ(bar.objectName(), QStringLiteral("2000"));
    EXPECT_EQ(controlIdOf(bar), titleBarControlId);
    EXPECT_EQ(bar.geometry(), QRect(0, 0, 240, 34));
    EXPECT_EQ(bar.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(bar.text(), QStringLiteral("Title"));
}

TEST_F(TitleBarTest, ShowsTheComposedTitlePictureUnderTheText) {
    TitleBar bar(QString(), QRect(0, 0, 240, 34), &screen, styles);
    // The 59 x 59 icon is shrunk to fit the 34 pixel height with 3 pixels free above and below: 34
    // - 6 = 28, so it covers 3 to 30 both ways. The pixels at 2 and 31 check that it ends there.
    const QImage picture = composeTitlePicture(bar.size(), solidImage(QSize(240, 320), barColor),
                                               solidImage(QSize(59, 59), QColor(200, 0, 0)), 0);
    bar.setPicture(picture);
    const QImage shown = bar.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown.pixelColor(3, 3), QColor(200, 0, 0));
    EXPECT_EQ(shown.pixelColor(30, 30), QColor(200, 0, 0));
    EXPECT_EQ(shown.pixelColor(31, 31), barColor);
    EXPECT_EQ(shown.pixelColor(2, 2), barColor);
    EXPECT_EQ(shown.pixelColor(239, 33), barColor);
}

TEST_F(TitleBarTest, DrawsTheTitleRightOfTheIconInTheTitleStyle) {
    TitleBar bar(QStringLiteral("Wm"), QRect(0, 0, 240, 34), &screen, styles);
    bar.setPicture(solidImage(bar.size(), barColor));
    const QImage shown = bar.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect drawn = inkBounds(shown, barColor);
    ASSERT_FALSE(drawn.isNull());
    // The text starts at 34 + 9 = 43. Up to 3 more pixels are allowed for the blank space a font
    // leaves before its first letter.
    EXPECT_GE(drawn.left(), 43) << "left edge moved by the height + 9";
    EXPECT_LE(drawn.left(), 46);
    EXPECT_LT(drawn.top(), 8) << "from the top edge";
    EXPECT_TRUE(containsColor(shown, titleColor)) << "in the DefaultSectionTitle colour";
    EXPECT_EQ(bar.captionStyle().font, styles.font(StyleSlot::Title));
    EXPECT_TRUE(bar.captionStyle().font.bold());
}

TEST_F(TitleBarTest, ANewTitleReplacesTheOld) {
    TitleBar bar(QStringLiteral("Wm"), QRect(0, 0, 240, 34), &screen, styles);
    bar.setPicture(solidImage(bar.size(), barColor));
    // The picture stays set, so a null ink rectangle means that nothing of "Wm" was left behind.
    bar.setText(QString());
    EXPECT_TRUE(inkBounds(bar.grab().toImage(), barColor).isNull());
}

} // namespace
} // namespace velotrix
