/*
 * Draws choice entries into images and compares their pixels with the picture handed to them as
 * the screen's background. The fixture stacks three entries on one position-coded picture, so a
 * pixel's colour tells which screen position it was taken from and a wrong offset shows as a
 * mismatch. The drawing tests call drawState before they grab an entry, since the selected look is
 * set there. The tap test works through the emitted signal instead and needs no drawing.
 */
#include "ui/ChoiceEntry.h"

#include "ControlTestSupport.h"
#include "custom/CustomCatalog.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <array>
#include <gtest/gtest.h>
#include <memory>

namespace velotrix {
namespace {

// Position-coded pixels have blue 77, so no background pixel can be mistaken for this colour.
const QColor border(255, 0, 255);

QImage shownImage(QWidget& widget) {
    // A fixed format matters because whole images are compared with background.copy(), and the
    // fixture's background is ARGB32 too.
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Every pixel of the outermost ring has the border colour.
bool isFramed(const QImage& image) {
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, 0) != border || image.pixelColor(x, image.height() - 1) != border) {
            return false;
        }
    }
    for (int y = 0; y < image.height(); ++y) {
        if (image.pixelColor(0, y) != border || image.pixelColor(image.width() - 1, y) != border) {
            return false;
        }
    }
    return true;
}

class ChoiceEntryTest : public testing::Test {
protected:
    ChoiceEntryTest() : styles(catalogue) {
        styles.createFonts(240);
        screen.resize(100, 100);
        background = positionCodedImage(screen.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Tops are 10, 35 and 60: 20 pixel high entries with 5 pixel gaps, the last ending at
            // 80 inside the 100 pixel screen.
            const int top = 10 + static_cast<int>(i) * 25;
            entries[i] = std::make_unique<ChoiceEntry>(QString(), QRect(10, top, 80, 20), &screen,
                                                       1100 + static_cast<int>(i), styles,
                                                       makeRgb(255, 0, 255));
            entries[i]->setSourceBackground(background);
        }
    }

    // The background under entry i at (x, y) of the entry.
    QColor under(std::size_t i, int x, int y) const {
        // For entry 1, point (1, 1) is screen pixel (11, 36), so the expected colour is red 11,
        // green 36, blue 77.
        return background.pixelColor(entries[i]->geometry().topLeft() + QPoint(x, y));
    }

    CustomCatalog catalogue;
    StyleCache styles;
    QWidget screen;
    QImage background;
    // Declared after screen, so the entries are destroyed first and leave their parent. In the
    // opposite order the screen would delete its children and the pointers would delete them
    // again.
    std::array<std::unique_ptr<ChoiceEntry>, 3> entries;
};

TEST_F(ChoiceEntryTest, ShowsTheScreenBackgroundUnderItAndTheFrameOnlyWhenSelected) {
    entries[0]->drawState(true);
    entries[1]->drawState(false);
    const QImage selected = shownImage(*entries[0]);
    const QImage plain = shownImage(*entries[1]);
    EXPECT_TRUE(isFramed(selected));
    EXPECT_EQ(selected.pixelColor(1, 1), under(0, 1, 1)) << "the frame is one pixel wide";
    EXPECT_EQ(selected.pixelColor(40, 10), under(0, 40, 10));
    EXPECT_EQ(plain.pixelColor(0, 0), under(1, 0, 0));
    EXPECT_EQ(plain.pixelColor(79, 19), under(1, 79, 19));
    EXPECT_EQ(plain.pixelColor(40, 10), under(1, 40, 10));
}

TEST_F(ChoiceEntryTest, MovingTheSelectionRedrawsOldAndNewAndLeavesTheThird) {
    entries[0]->drawState(true);
    entries[1]->drawState(false);
    entries[2]->drawState(false);
    entries[0]->drawState(false);
    entries[1]->drawState(true);
    EXPECT_FALSE(isFramed(shownImage(*entries[0])));
    EXPECT_EQ(shownImage(*entries[0]).pixelColor(0, 0), under(0, 0, 0));
    EXPECT_TRUE(isFramed(shownImage(*entries[1])));
    EXPECT_TRUE(entries[1]->isDrawnSelected());
    // Comparing the whole entry also catches a stray frame or a shifted copy anywhere in the third
    // one.
    EXPECT_EQ(shownImage(*entries[2]), background.copy(entries[2]->geometry()));
}

TEST_F(ChoiceEntryTest, DrawsItsOptionIndentedInTheMenuStyle) {
    LabelStyle& menu = *catalogue.labelForKey("DefaultSectionMenu");
    menu.color = makeRgb(250, 240, 0);
    menu.align = QStringLiteral("left");
    // The fixture's constructor has already created the fonts, so the cache is reset and filled
    // again after the label is edited and before the entry is built.
    styles.reset();
    styles.createFonts(240);
    const QColor paper(0, 0, 160);
    const QImage plainScreen = solidImage(screen.size(), paper);
    ChoiceEntry entry(QStringLiteral("Wm"), QRect(10, 10, 80, 30), &screen, 1200, styles,
                      makeRgb(255, 0, 255));
    entry.setSourceBackground(plainScreen);
    entry.drawState(false);
    const QRect drawn = inkBounds(shownImage(entry), paper);
    ASSERT_FALSE(drawn.isNull());
    // A range rather than one number leaves room for the blank space a font puts before its first
    // letter.
    EXPECT_GE(drawn.left(), 3);
    EXPECT_LE(drawn.left(), 6);
    EXPECT_EQ(entry.captionStyle().color, QColor(250, 240, 0));
}

TEST_F(ChoiceEntryTest, ATapReportsTheEntrysIdentifier) {
    screen.show();
    QSignalSpy taps(entries[2].get(), &ChoiceEntry::tapped);
    QTest::mouseClick(entries[2].get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_EQ(taps.count(), 1);
    // The first index picks the emission, the second its argument; entry 2 was built with 1100 +
    // 2.
    EXPECT_EQ(taps.at(0).at(0).toInt(), 1102);
    EXPECT_EQ(entries[2]->focusPolicy(), Qt::NoFocus);
}

} // namespace
} // namespace velotrix
