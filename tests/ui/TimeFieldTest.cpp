#include "ui/TimeField.h"

#include "ControlTestSupport.h"
#include "RecordingControlFeedback.h"
#include "ui/ControlIdentity.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace velotrix {
namespace {

class TimeFieldTest : public testing::Test {
protected:
    TimeFieldTest() { screen.resize(240, 320); }

    QWidget screen;
    RecordingControlFeedback feedback;
    TimeField field{QRect(10, 100, 160, 30), &screen, 1053};
};

TEST_F(TimeFieldTest, IsItsIdentifiedControlAndEditsTheTimeInTheScreensFormat) {
    EXPECT_EQ(controlIdOf(field), 1053);
    EXPECT_EQ(field.geometry(), QRect(10, 100, 160, 30));
    field.setDisplayFormat(QStringLiteral("HH:mm:ss"));
    field.setTime(QTime(9, 5, 7));
    EXPECT_EQ(field.text(), QStringLiteral("09:05:07"));
    QTest::keyClick(&field, Qt::Key_Up);
    EXPECT_EQ(field.time(), QTime(10, 5, 7)) << "the first section is edited";
}

TEST_F(TimeFieldTest, ErasesItsBackgroundWithTheScreensBrush) {
    const QColor green(0, 140, 0);
    field.setDisplayFormat(QStringLiteral("HH"));
    field.setBackgroundBrush(solidImage(field.size(), green));
    const QImage shown = field.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown.pixelColor(field.width() / 2, field.height() / 2), green);
}

TEST_F(TimeFieldTest, FocusOpensTheSoftInputPanel) {
    QFocusEvent focusIn(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(&field, &focusIn);
    EXPECT_EQ(feedback.softInputPanels, 1);
}

} // namespace
} // namespace velotrix
