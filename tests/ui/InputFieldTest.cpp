/*
 * Drives a single-line input field with key, input method and focus events and checks the text it
 * holds, the text it shows and the feedback it asks for. A field starts out accepting any
 * character, and allowDigitsOnly turns the filter on. Typed and committed characters then go
 * through the filter and cause a beep when refused, while pasted text goes in as it is. The two
 * parameterized suites each start from "12" and send one event. GoogleTest builds a new fixture
 * for each test, so the recorded counts start again every time.
 */
#include "ui/InputField.h"

#include "ControlTestSupport.h"
#include "RecordingControlFeedback.h"
#include "custom/CustomCatalog.h"
#include "ui/ControlIdentity.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

namespace velotrix {
namespace {

// Members are destroyed in reverse order, so field goes first, while screen, styles and feedback
// still exist. Keep it last: a QWidget deletes the children it still has, and a field owned by
// both the pointer and its parent would be deleted twice.
class InputFieldTest : public testing::Test {
protected:
    InputFieldTest() : styles(catalogue) {
        // Set before the field is built. The colour test below expects the same three numbers in
        // the palette.
        catalogue.labelForKey("DefaultSectionTextField")->color = makeRgb(200, 30, 40);
        styles.createFonts(240);
        screen.resize(240, 320);
        field = std::make_unique<InputField>(QRect(10, 40, 200, 30), &screen, 1041, styles);
    }

    CustomCatalog catalogue;
    StyleCache styles;
    QWidget screen;
    RecordingControlFeedback feedback;
    std::unique_ptr<InputField> field; // made once the fonts exist
};

struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // False makes the test call allowDigitsOnly; true leaves the field in its starting state.
    bool anyCharacters;
    QString textAfter; // typed into "12"
    int beeps;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

// InputFieldTest already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class InputFieldKeyTest : public InputFieldTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(InputFieldKeyTest, TypingIntoAFieldHolding12) {
    const KeyCase& c = GetParam();
    if (!c.anyCharacters) {
        field->allowDigitsOnly();
    }
    // Setting the text leaves the cursor at its end, so typing 7 gives "127" and Backspace gives
    // "1".
    field->setText(QStringLiteral("12"));
    QTest::keyClick(field.get(), c.key, c.modifiers);
    EXPECT_EQ(field->text(), c.textAfter);
    EXPECT_EQ(feedback.beeps, c.beeps);
}

// The beep count separates a refused key from one that types nothing. Ctrl+X and the left arrow
// both leave "12" unchanged, but Ctrl+X stands for a refused control code and beeps, while the
// arrow has no character to filter.
INSTANTIATE_TEST_SUITE_P(
    Keys, InputFieldKeyTest,
    testing::Values(
        KeyCase{"DigitsOnlyRefusesALetter", Qt::Key_A, Qt::NoModifier, false, QStringLiteral("12"),
                1},
        KeyCase{"DigitsOnlyRefusesASpace", Qt::Key_Space, Qt::NoModifier, false,
                QStringLiteral("12"), 1},
        KeyCase{"DigitsOnlyAcceptsSeven", Qt::Key_7, Qt::NoModifier, false, QStringLiteral("127"),
                0},
        KeyCase{"DigitsOnlyBackspace", Qt::Key_Backspace, Qt::NoModifier, false,
                QStringLiteral("1"), 0},
        KeyCase{"DigitsOnlyCopy", Qt::Key_C, Qt::ControlModifier, false, QStringLiteral("12"), 0},
        KeyCase{"DigitsOnlyRefusesCtrlX", Qt::Key_X, Qt::ControlModifier, false,
                QStringLiteral("12"), 1},
        KeyCase{"DigitsOnlyArrowTypesNothing", Qt::Key_Left, Qt::NoModifier, false,
                QStringLiteral("12"), 0},
        KeyCase{"AnyAcceptsALetter", Qt::Key_A, Qt::NoModifier, true, QStringLiteral("12a"), 0},
        KeyCase{"AnyAcceptsASpace", Qt::Key_Space, Qt::NoModifier, true, QStringLiteral("12 "), 0}),
    [](const testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.name); });

// An input method (the soft input panel, a composing keyboard) that commits text into a field
// holding "12": a digits-only field keeps only the digits and beeps for the rest, like typing.
struct CommitCase {
    const char* name;
    bool anyCharacters;
    QString committed;
    QString textAfter;
    // Counted per commit and not per character: "ab" loses two letters but beeps once.
    int beeps;
};

void PrintTo(const CommitCase& c, std::ostream* out) {
    *out << c.name;
}

class InputFieldCommitTest : public InputFieldTest,
                             public testing::WithParamInterface<CommitCase> {};

TEST_P(InputFieldCommitTest, CommittingIntoAFieldHolding12) {
    const CommitCase& c = GetParam();
    if (!c.anyCharacters) {
        field->allowDigitsOnly();
    }
    field->setText(QStringLiteral("12"));
    // Committed text arrives without a key press, so a filter on key events alone would miss it.
    // For "3a4" the field must insert "34" at the cursor, which gives "1234", and beep for the
    // dropped letter.
    QInputMethodEvent commit;
    commit.setCommitString(c.committed);
    QApplication::sendEvent(field.get(), &commit);
    EXPECT_EQ(field->text(), c.textAfter);
    EXPECT_EQ(feedback.beeps, c.beeps);
}

INSTANTIATE_TEST_SUITE_P(
    Commits, InputFieldCommitTest,
    testing::Values(CommitCase{"DigitsOnlyRefusesLetters", false, QStringLiteral("ab"),
                               QStringLiteral("12"), 1},
                    CommitCase{"DigitsOnlyKeepsTheDigits", false, QStringLiteral("3a4"),
                               QStringLiteral("1234"), 1},
                    CommitCase{"DigitsOnlyAcceptsDigits", false, QStringLiteral("34"),
                               QStringLiteral("1234"), 0},
                    CommitCase{"AnyAcceptsLetters", true, QStringLiteral("ab"),
                               QStringLiteral("12ab"), 0}),
    [](const testing::TestParamInfo<CommitCase>& param) { return std::string(param.param.name); });

// The commit has to reach the line edit's own input method handling even when the filter leaves
// nothing of it, since that handling is what ends the composition. If the event were swallowed,
// the composed "x" would stay pending. The digit typed at the end shows that the field takes input
// as usual again.
TEST_F(InputFieldTest, ARefusedCommitStillEndsTheComposition) {
    field->allowDigitsOnly();
    // The hint only asks the input method to offer digits and does not enforce them, so commits
    // still need filtering.
    EXPECT_TRUE(field->inputMethodHints().testFlag(Qt::ImhDigitsOnly));
    field->setText(QStringLiteral("12"));
    QInputMethodEvent composing(QStringLiteral("x"), {});
    QApplication::sendEvent(field.get(), &composing);
    EXPECT_EQ(field->text(), QStringLiteral("12")) << "what is composed is not yet text";
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("x"));
    QApplication::sendEvent(field.get(), &commit);
    EXPECT_EQ(field->text(), QStringLiteral("12"));
    EXPECT_EQ(field->displayText(), QStringLiteral("12"));
    // The composing event must not beep; the single beep belongs to the commit.
    EXPECT_EQ(feedback.beeps, 1);
    QTest::keyClick(field.get(), Qt::Key_5);
    EXPECT_EQ(field->text(), QStringLiteral("125"));
}

TEST_F(InputFieldTest, StartsAcceptingAnyCharacterAsItsIdentifiedControl) {
    EXPECT_TRUE(field->acceptsAnyCharacter());
    EXPECT_EQ(controlIdOf(*field), 1041);
    EXPECT_EQ(field->geometry(), QRect(10, 40, 200, 30));
    field->allowDigitsOnly();
    EXPECT_FALSE(field->acceptsAnyCharacter());
}

// Ctrl+V passes the filter as an editing code, and the clipboard text is then inserted whole. A
// digits-only field can therefore hold letters and spaces, so code that reads its text must not
// assume a number.
TEST_F(InputFieldTest, PasteIntoADigitsOnlyFieldIsNotFiltered) {
    field->allowDigitsOnly();
    QApplication::clipboard()->setText(QStringLiteral("ab 12"));
    QTest::keyClick(field.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("ab 12"));
    EXPECT_EQ(feedback.beeps, 0);
}

TEST_F(InputFieldTest, TheLengthLimitHoldsForTypingAndPasting) {
    field->setLengthLimit(4);
    QTest::keyClicks(field.get(), QStringLiteral("123456"));
    EXPECT_EQ(field->text(), QStringLiteral("1234"));
    // The field is full at four characters, so it has to be emptied before the paste can show its
    // own cut from "abcdef" to "abcd".
    field->clear();
    QApplication::clipboard()->setText(QStringLiteral("abcdef"));
    QTest::keyClick(field.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("abcd"));
}

TEST_F(InputFieldTest, AMaskedFieldKeepsTheTextButShowsNoneOfIt) {
    field->setMasked(true);
    QTest::keyClicks(field.get(), QStringLiteral("s3cret"));
    EXPECT_TRUE(field->isMasked());
    EXPECT_EQ(field->text(), QStringLiteral("s3cret"));
    // One character is shown for each one held, so the length stays visible.
    EXPECT_EQ(field->displayText().size(), 6);
    // Compares every shown character with the whole text, so showing the letters in another order
    // would fail too.
    for (const QChar shown : field->displayText()) {
        EXPECT_FALSE(QStringLiteral("s3cret").contains(shown));
    }
    field->setMasked(false);
    EXPECT_EQ(field->displayText(), QStringLiteral("s3cret"));
}

TEST_F(InputFieldTest, TextInTheTextFieldColourOverTheScreensBrush) {
    EXPECT_EQ(field->palette().color(QPalette::Text), QColor(200, 30, 40));
    const QColor green(0, 140, 0);
    field->setBackgroundBrush(solidImage(field->size(), green));
    const QImage shown = field->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The field is empty, so no glyph covers these points. At 200 by 30 they are (100, 15) and
    // (194, 15); the second lies near the right edge, where a field that painted its own
    // background over the brush would also show.
    EXPECT_EQ(shown.pixelColor(field->width() / 2, field->height() / 2), green);
    EXPECT_EQ(shown.pixelColor(field->width() - 6, field->height() / 2), green);
}

TEST_F(InputFieldTest, FocusOpensTheSoftInputPanelAlsoWhenReadOnly) {
    for (const bool readOnly : {false, true}) {
        field->setReadOnly(readOnly);
        // The recorder keeps counting across both rounds, so each round compares with the count
        // just before its event.
        const int before = feedback.softInputPanels;
        // Sent straight to the field, so the test does not depend on a window being shown or
        // activated.
        QFocusEvent focusIn(QEvent::FocusIn, Qt::OtherFocusReason);
        QApplication::sendEvent(field.get(), &focusIn);
        EXPECT_EQ(feedback.softInputPanels, before + 1) << "read-only " << readOnly;
    }
}

} // namespace
} // namespace velotrix
