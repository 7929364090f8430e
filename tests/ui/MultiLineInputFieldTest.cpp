/*
 * Checks that a multi-line input field follows the same rules as the single-line one: letters
 * typed or committed into a digits-only field are dropped with a beep, pastes go in whole, and
 * focus opens the soft input panel. It adds that Return still starts a new line in a digits-only
 * field. Each test gets a new field and a recorder whose counts start at zero.
 */
#include "ui/MultiLineInputField.h"

#include "ControlTestSupport.h"
#include "RecordingControlFeedback.h"
#include "custom/CustomCatalog.h"
#include "ui/ControlIdentity.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QTest>
#include <QTextCursor>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace velotrix {
namespace {

class MultiLineInputFieldTest : public testing::Test {
protected:
    MultiLineInputFieldTest() : styles(catalogue) {
        catalogue.labelForKey("DefaultSectionTextField")->color = makeRgb(200, 30, 40);
        styles.createFonts(240);
        screen.resize(240, 320);
        field =
            std::make_unique<MultiLineInputField>(QRect(10, 40, 200, 120), &screen, 1116, styles);
    }

    CustomCatalog catalogue;
    StyleCache styles;
    QWidget screen;
    RecordingControlFeedback feedback;
    // Declared last so that it is destroyed before the screen it was built on.
    std::unique_ptr<MultiLineInputField> field; // made once the fonts exist
};

TEST_F(MultiLineInputFieldTest, DigitsOnlyRefusesLettersWithABeepButNotPastesOrNewLines) {
    field->allowDigitsOnly();
    QTest::keyClicks(field.get(), QStringLiteral("1a2"));
    EXPECT_EQ(field->toPlainText(), QStringLiteral("12"));
    EXPECT_EQ(feedback.beeps, 1);
    // Return stands for character 13, which the digits filter lets through, and toPlainText gives
    // the new line back as "\n".
    QTest::keyClick(field.get(), Qt::Key_Return);
    QApplication::clipboard()->setText(QStringLiteral("x y"));
    QTest::keyClick(field.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->toPlainText(), QStringLiteral("12\nx y"));
    // The count is still the one beep from typing "a", so neither the new line nor the paste added
    // one.
    EXPECT_EQ(feedback.beeps, 1);
}

TEST_F(MultiLineInputFieldTest, DigitsOnlyFiltersWhatAnInputMethodCommits) {
    field->allowDigitsOnly();
    field->setPlainText(QStringLiteral("12"));
    // Setting the plain text leaves the cursor at the start, unlike in a line edit. Without this
    // move the committed 3 would give "312".
    field->moveCursor(QTextCursor::End);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("3ab"));
    QApplication::sendEvent(field.get(), &commit);
    EXPECT_EQ(field->toPlainText(), QStringLiteral("123"));
    EXPECT_EQ(feedback.beeps, 1);
}

TEST_F(MultiLineInputFieldTest, TextInTheTextFieldColourOverTheScreensBrush) {
    EXPECT_EQ(controlIdOf(*field), 1116);
    EXPECT_EQ(field->palette().color(QPalette::Text), QColor(200, 30, 40));
    const QColor green(0, 140, 0);
    field->setBackgroundBrush(solidImage(field->size(), green));
    const QImage shown = field->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The field holds no text, so the point at (66, 60) shows only the background. The brush has
    // to show through the text area and not just around it.
    EXPECT_EQ(shown.pixelColor(field->width() / 3, field->height() / 2), green);
}

TEST_F(MultiLineInputFieldTest, FocusOpensTheSoftInputPanelAlsoWhenReadOnly) {
    // Read-only is the case worth checking, since such a field takes no typing but must still ask
    // for the panel.
    field->setReadOnly(true);
    QFocusEvent focusIn(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(field.get(), &focusIn);
    EXPECT_EQ(feedback.softInputPanels, 1);
}

} // namespace
} // namespace velotrix
