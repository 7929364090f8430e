// The keyboard-focus frame: its colour rule, and on each control that shows it, the pixels of a
// grab with and without the focus.
#include "ui/FocusFrame.h"

#include "ControlTestSupport.h"
#include "RecordingControlFeedback.h"
#include "custom/CustomCatalog.h"
#include "ui/ChoiceEntry.h"
#include "ui/InputField.h"
#include "ui/MultiLineInputField.h"
#include "ui/RevealToggle.h"
#include "ui/StyleCache.h"
#include "ui/TimeField.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace velotrix {
namespace {

const QColor paper(236, 242, 246);
const QColor teal(0, 100, 80);

TEST(FocusFrameColorTest, ContrastRatioRunsFromOneToTwentyOne) {
    EXPECT_DOUBLE_EQ(contrastRatio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(contrastRatio(Qt::white, Qt::black), 21.0);
    EXPECT_DOUBLE_EQ(contrastRatio(QColor(90, 40, 200), QColor(90, 40, 200)), 1.0);
    // Mid grey (#777777) is the usual example of a colour just above 4.5:1 on white.
    EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
}

TEST(FocusFrameColorTest, KeepsAColourThatStandsOutElseTakesBlackOrWhite) {
    struct Case {
        const char* name;
        QColor preferred;
        QImage under;
        QColor expected;
    };
    // Dark in the middle, pale along the edge: only the band under the frame counts.
    QImage paleEdge = solidImage(QSize(40, 20), paper);
    QPainter(&paleEdge).fillRect(QRect(2, 2, 36, 16), QColor(20, 20, 20));
    const Case cases[] = {
        {"dark_teal_on_paper", teal, solidImage(QSize(40, 20), paper), teal},
        {"pale_grey_on_paper", QColor(210, 215, 220), solidImage(QSize(40, 20), paper), Qt::black},
        {"navy_on_dark_blue", QColor(0, 0, 70), solidImage(QSize(40, 20), QColor(0, 0, 40)),
         Qt::white},
        {"no_picture_under_it", QColor(210, 215, 220), QImage(), QColor(210, 215, 220)},
        {"dark_middle_pale_edge", teal, paleEdge, teal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(focusFrameColor(c.preferred, c.under, QRect()), c.expected);
    }
}

// A picture of ratio 2 has twice the pixels of the area it stands for: the band is looked
// for along the whole picture's edge, not along the top-left quarter's.
TEST(FocusFrameColorTest, MapsTheAreaToThePicturesDevicePixels) {
    QImage under = solidImage(QSize(40, 40), QColor(20, 20, 20));
    QPainter(&under).fillRect(QRect(0, 0, 20, 20), paper);
    under.setDevicePixelRatio(2.0);
    // Along the edge of all 40 x 40 pixels most of the band is dark, so teal would not stand
    // out; the top-left quarter alone is pale paper, where teal would.
    EXPECT_EQ(focusFrameColor(teal, under, QRect(0, 0, 20, 20)), QColor(Qt::white));
}

// The average is the same in every format a picture behind a control can come in: a band of
// two colours around a middle of a third, which must not count, with a translucent band in
// the formats that have alpha (read without its premultiplication).
TEST(FocusFrameColorTest, AveragesTheBandAloneInEveryFormat) {
    struct Case {
        const char* name;
        QImage::Format format;
        int alpha;
    };
    const Case cases[] = {
        {"rgb32", QImage::Format_RGB32, 255},
        {"argb32_translucent", QImage::Format_ARGB32, 51},
        {"premultiplied_translucent", QImage::Format_ARGB32_Premultiplied, 51},
        {"premultiplied_opaque", QImage::Format_ARGB32_Premultiplied, 255},
        {"rgb888_read_pixel_by_pixel", QImage::Format_RGB888, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 20 x 12: the band (focusFrameWidth, 2 pixels) red 200 in its top half and blue 100
        // in its bottom half (rows 0-5 and 6-11 hold as many band pixels), a green middle.
        QImage source(20, 12, QImage::Format_ARGB32);
        source.fill(QColor(0, 0, 100, c.alpha));
        QPainter painter(&source);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(0, 0, 20, 6), QColor(200, 0, 0, c.alpha));
        painter.fillRect(QRect(2, 2, 16, 8), QColor(0, 255, 0));
        painter.end();
        const QImage image = source.convertToFormat(c.format);
        EXPECT_EQ(averageEdgeColor(image, image.rect()), QColor(100, 0, 50));
        // A band of one colour from a smaller area of the same picture: the middle's edge.
        EXPECT_EQ(averageEdgeColor(image, QRect(2, 2, 16, 8)), QColor(0, 255, 0));
    }
}

// A control on a plain screen with a second field elsewhere that takes the focus away.
struct ControlCase {
    const char* name;
    std::function<QWidget*(QWidget& screen, const StyleCache& styles)> make;
    // The frame's colour: the border colour or the palette's highlight.
    bool borderColor;
    // Nothing but the frame changes with the focus (no caret, no selected section).
    bool onlyTheFrameChanges;
};

std::ostream& operator<<(std::ostream& out, const ControlCase& c) {
    return out << c.name;
}

const QRect controlRect(20, 20, 160, 40);

QImage screenBackground() {
    return solidImage(QSize(240, 200), paper);
}

const ControlCase controlCases[] = {
    {"input_field",
     [](QWidget& screen, const StyleCache& styles) -> QWidget* {
         auto* field = new InputField(controlRect, &screen, 1010, styles);
         field->setBackgroundBrush(solidImage(controlRect.size(), paper));
         field->setText(QStringLiteral("1234"));
         // No caret, which blinks while it has the focus.
         field->setReadOnly(true);
         return field;
     },
     false, true},
    {"multi_line_input_field",
     [](QWidget& screen, const StyleCache& styles) -> QWidget* {
         auto* field = new MultiLineInputField(QRect(20, 20, 160, 90), &screen, 1011, styles);
         field->setBackgroundBrush(solidImage(QSize(160, 90), paper));
         field->setPlainText(QStringLiteral("Line one\nLine two"));
         field->setReadOnly(true);
         return field;
     },
     false, true},
    {"time_field",
     [](QWidget& screen, const StyleCache& /*styles*/) -> QWidget* {
         auto* field = new TimeField(controlRect, &screen, 1053);
         field->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
         field->setBackgroundBrush(solidImage(controlRect.size(), paper));
         return field;
     },
     // Focused, it selects its first section.
     false, false},
    {"choice_entry",
     [](QWidget& screen, const StyleCache& styles) -> QWidget* {
         auto* entry = new ChoiceEntry(QStringLiteral("Manual"), controlRect, &screen, 1101, styles,
                                       makeRgb(0, 100, 80));
         entry->setSourceBackground(screenBackground());
         entry->drawState(true);
         return entry;
     },
     true, true},
    {"reveal_switch",
     [](QWidget& screen, const StyleCache& /*styles*/) -> QWidget* {
         auto* field = new QLineEdit(&screen);
         field->setGeometry(20, 150, 100, 24);
         return new RevealToggle(*field, QRect(20, 20, 40, 40), &screen, 1016);
     },
     false, true},
};

class FocusFrameControlTest : public testing::TestWithParam<ControlCase> {
protected:
    FocusFrameControlTest() : styles(catalogue) {
        styles.createFonts(240);
        screen.resize(240, 200);
        elsewhere = new QLineEdit(&screen);
        elsewhere->setGeometry(150, 170, 80, 24);
        control = GetParam().make(screen, styles);
        screen.show();
        QApplication::setActiveWindow(&screen);
    }

    QImage grabbed() { return control->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

    CustomCatalog catalogue;
    StyleCache styles;
    RecordingControlFeedback feedback;
    QWidget screen;
    QLineEdit* elsewhere;
    QWidget* control;
};

// Whether (x, y) lies in the band of width along the edge of area.
bool inBand(QRect area, int x, int y, int width = focusFrameWidth) {
    return area.contains(x, y) && !area.adjusted(width, width, -width, -width).contains(x, y);
}

TEST_P(FocusFrameControlTest, DrawsTheFrameOnlyWhileFocusedAndChangesNothingElse) {
    elsewhere->setFocus();
    ASSERT_TRUE(elsewhere->hasFocus());
    const QImage unfocused = grabbed();
    // Not by Tab, which selects a line's text.
    control->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(control->hasFocus());
    const QImage focused = grabbed();
    elsewhere->setFocus();
    const QImage focusedAgain = grabbed();
    EXPECT_EQ(focusedAgain, unfocused) << "the frame goes with the focus";

    const auto* frame = control->findChild<FocusFrame*>();
    ASSERT_NE(frame, nullptr);
    const QColor expected = GetParam().borderColor
                                ? teal
                                : control->palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(frame->color(), expected);
    ASSERT_EQ(focused.size(), unfocused.size());

    int bandPixels = 0;
    int bandChanged = 0;
    int otherChanged = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            const bool changed = focused.pixel(x, y) != unfocused.pixel(x, y);
            if (inBand(frame->frameRect(), x, y)) {
                ++bandPixels;
                EXPECT_EQ(focused.pixelColor(x, y), expected) << x << "," << y;
                bandChanged += changed ? 1 : 0;
            } else {
                // The style's own focus outline of a line edit reaches the pixel inside the
                // band at its rounded corners.
                otherChanged += changed && !inBand(frame->frameRect(), x, y, focusFrameWidth + 1);
            }
        }
    }
    // The selection frame of a choice entry is one pixel of the same colour under it.
    EXPECT_GE(bandChanged, bandPixels / 3);
    if (GetParam().onlyTheFrameChanges) {
        EXPECT_EQ(otherChanged, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, FocusFrameControlTest, testing::ValuesIn(controlCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(FocusFrameScaleTest, TheBandIsTwiceAsManyDevicePixelsAtRatioTwo) {
    CustomCatalog catalogue;
    StyleCache styles(catalogue);
    styles.createFonts(240);
    RecordingControlFeedback feedback;
    QWidget screen;
    screen.resize(240, 100);
    InputField field(controlRect, &screen, 1010, styles);
    field.setBackgroundBrush(solidImage(controlRect.size(), paper));
    field.setReadOnly(true);
    screen.show();
    QApplication::setActiveWindow(&screen);
    field.setFocus();
    ASSERT_TRUE(field.hasFocus());
    const QColor highlight = field.focusFrame().color();
    for (const int ratio : {1, 2}) {
        SCOPED_TRACE(ratio);
        QImage image(field.size() * ratio, QImage::Format_ARGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        field.render(&image);
        const int middle = image.height() / 2;
        const int band = focusFrameWidth * ratio;
        for (int x = 0; x < band; ++x) {
            EXPECT_EQ(image.pixelColor(x, middle), highlight) << x;
            EXPECT_EQ(image.pixelColor(image.width() - 1 - x, middle), highlight) << x;
        }
        EXPECT_NE(image.pixelColor(band, middle), highlight);
        EXPECT_EQ(image.pixelColor(image.width() / 2, band - 1), highlight);
        EXPECT_NE(image.pixelColor(image.width() / 2, band + 1), highlight);
    }
}

} // namespace
} // namespace velotrix
