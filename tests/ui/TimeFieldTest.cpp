/*
 * Drives a TimeField on a bare 240 x 320 widget with key clicks, focus events and off-screen
 * rendering, then checks its value, where the focus goes and the pixels it paints. Each test gets
 * a new screen, feedback recorder and field from the fixture, so formats, times and brushes set in
 * one test don't reach the next. Pixel tests give the field flat, known colours first, which lets
 * them compare exact values afterwards.
 */
#include "ui/TimeField.h"

#include "ControlTestSupport.h"
#include "RecordingControlFeedback.h"
#include "ui/ControlIdentity.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <set>

namespace velotrix {
namespace {

class TimeFieldTest : public testing::Test {
protected:
    TimeFieldTest() { screen.resize(240, 320); }

    QWidget screen;
    RecordingControlFeedback feedback;
    // The screen is the field's parent, yet the field is a member and not on the heap. Declared
    // after the screen, it is destroyed first and leaves its parent's child list; the other way
    // round, the screen would try to delete it.
    TimeField field{QRect(10, 100, 160, 30), &screen, 1053};
};

TEST_F(TimeFieldTest, IsItsIdentifiedControlAndEditsTheTimeInTheScreensFormat) {
    EXPECT_EQ(controlIdOf(field), 1053);
    EXPECT_EQ(field.geometry(), QRect(10, 100, 160, 30));
    field.setDisplayFormat(QStringLiteral("HH:mm:ss"));
    field.setTime(QTime(9, 5, 7));
    EXPECT_EQ(field.text(), QStringLiteral("09:05:07"));
    // Up steps only the current section, here the hour: 09:05:07 becomes 10:05:07, with minutes
    // and seconds untouched.
    QTest::keyClick(&field, Qt::Key_Up);
    EXPECT_EQ(field.time(), QTime(10, 5, 7)) << "the first section is edited";
}

TEST_F(TimeFieldTest, ErasesItsBackgroundWithTheScreensBrush) {
    const QColor green(0, 140, 0);
    field.setDisplayFormat(QStringLiteral("HH"));
    // The image is as large as the field, so the brush covers it without repeating. The short "HH"
    // format keeps digits away from the middle pixel at (80, 15), which is the one checked.
    field.setBackgroundBrush(solidImage(field.size(), green));
    const QImage shown = field.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown.pixelColor(field.width() / 2, field.height() / 2), green);
}

TEST_F(TimeFieldTest, FocusOpensTheSoftInputPanel) {
    // The event is sent straight to the field, so this test needs no shown or active window.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(&field, &focusIn);
    EXPECT_EQ(feedback.softInputPanels, 1);
}

TEST_F(TimeFieldTest, IsOneTabStopWhoseSectionsTheArrowKeysStillEdit) {
    QLineEdit before(&screen);
    before.setGeometry(10, 10, 100, 24);
    QLineEdit after(&screen);
    after.setGeometry(10, 200, 100, 24);
    // The chain is before, field, after, so Tab and Backtab each have a different, known target.
    QWidget::setTabOrder(&before, &field);
    QWidget::setTabOrder(&field, &after);
    field.setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    field.setDate(QDate(2026, 3, 9));
    screen.show();
    // A widget has the focus only while its window is active, so the screen is shown and activated
    // before the first setFocus.
    QApplication::setActiveWindow(&screen);
    // These are the indexes of year, month and day. A plain QDateTimeEdit uses Tab to go to its
    // next section and leaves only from the last, so starting at 0 and 1 matters most.
    for (const int sectionsRight : {0, 1, 2}) {
        SCOPED_TRACE(sectionsRight);
        field.setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(field.hasFocus());
        // Set after the focus, because gaining focus by Tab can itself choose a section.
        field.setCurrentSectionIndex(sectionsRight);
        QTest::keyClick(&field, Qt::Key_Tab);
        EXPECT_TRUE(after.hasFocus()) << "Tab leaves the field from any section";
        field.setFocus(Qt::TabFocusReason);
        field.setCurrentSectionIndex(sectionsRight);
        // Qt reports Shift+Tab as Key_Backtab with the shift modifier.
        QTest::keyClick(&field, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(before.hasFocus());
    }
    field.setFocus(Qt::TabFocusReason);
    field.setCurrentSectionIndex(0);
    // Right moves through the text and not a whole section per press, so it takes several presses
    // to get from the year into the month. Up then turns March into April, and the unchanged year
    // and day show that no other section was stepped.
    QTest::keyClick(&field, Qt::Key_Right);
    QTest::keyClick(&field, Qt::Key_Right);
    QTest::keyClick(&field, Qt::Key_Right);
    QTest::keyClick(&field, Qt::Key_Right);
    QTest::keyClick(&field, Qt::Key_Right);
    QTest::keyClick(&field, Qt::Key_Up);
    EXPECT_TRUE(field.hasFocus());
    EXPECT_EQ(field.date(), QDate(2026, 4, 9)) << "the arrows moved to the month";
}

// The distinct colours of an image, of which the step button is drawn.
std::set<QRgb> colorsOf(const QImage& image) {
    // A QRgb includes alpha, so pixels that differ only in opacity count as two colours.
    std::set<QRgb> colors;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colors.insert(image.pixel(x, y));
        }
    }
    return colors;
}

TEST_F(TimeFieldTest, StepButtonsShowArrowsInTheTextColourOverTheBackground) {
    const QColor paper(230, 240, 245);
    const QColor ink(0, 80, 150);
    field.setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // Hour 12 is far from both 0 and 23, so neither step direction is at a limit.
    field.setTime(QTime(12, 0, 0));
    QPalette colours = field.palette();
    colours.setColor(QPalette::Text, ink);
    field.setPalette(colours);
    field.setBackgroundBrush(solidImage(field.size(), paper));
    for (const int ratio : {1, 2}) {
        for (const bool up : {true, false}) {
            SCOPED_TRACE(testing::Message() << "ratio " << ratio << (up ? " up" : " down"));
            // At ratio 2 the 160 x 30 field is rendered into 320 x 60 pixels. The device pixel
            // ratio makes the painter go on working in widget coordinates, so the same layout is
            // drawn with finer detail.
            QImage shown(field.size() * ratio, QImage::Format_ARGB32);
            shown.setDevicePixelRatio(ratio);
            field.render(&shown);
            const QRect logical = up ? field.stepUpRect() : field.stepDownRect();
            ASSERT_FALSE(logical.isEmpty());
            // The step rectangles are in widget coordinates but copy() counts real pixels, so both
            // corner and size are scaled.
            const QRect button(logical.topLeft() * ratio, logical.size() * ratio);
            const QImage piece = shown.copy(button);
            int arrow = 0;
            int background = 0;
            // Both bounds start outside the image. If no ink is found they stay crossed and the
            // row loop further down doesn't run.
            int arrowTop = piece.height();
            int arrowBottom = -1;
            for (int y = 0; y < piece.height(); ++y) {
                for (int x = 0; x < piece.width(); ++x) {
                    const QColor pixel = piece.pixelColor(x, y);
                    if (pixel == ink) {
                        ++arrow;
                        arrowTop = std::min(arrowTop, y);
                        arrowBottom = std::max(arrowBottom, y);
                    } else if (pixel == paper) {
                        ++background;
                    }
                }
            }
            // Ink and paper alone make two colours; a third comes from blended edges. The least
            // arrow area grows with the square of the ratio: 6 pixels at 1, 24 at 2.
            EXPECT_GE(colorsOf(piece).size(), 3U) << "not a solid block";
            EXPECT_GE(arrow, 6 * ratio * ratio) << "an arrow in the text colour";
            EXPECT_GE(background, piece.width() * piece.height() / 2)
                << "on the field's background";
            // The arrow's widest row points the right way: at the bottom for up, the top for down.
            int widestRow = -1;
            int widest = 0;
            for (int y = arrowTop; y <= arrowBottom; ++y) {
                int count = 0;
                for (int x = 0; x < piece.width(); ++x) {
                    count += piece.pixelColor(x, y) == ink ? 1 : 0;
                }
                // Equal rows are settled towards the arrow's base: the lowest wins for up, the
                // highest for down. Row widths 1, 3, 5, 5 give row 3 for up, below the middle row
                // 1; widths 5, 5, 3, 1 give row 0 for down, above it.
                if (count > widest || (count == widest && up)) {
                    widest = count;
                    widestRow = y;
                }
            }
            const int middle = (arrowTop + arrowBottom) / 2;
            if (up) {
                EXPECT_GT(widestRow, middle);
            } else {
                EXPECT_LT(widestRow, middle);
            }
        }
    }
}

} // namespace
} // namespace velotrix
