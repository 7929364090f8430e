/*
 * Tests the switch that shows or masks the text of a password field. The fixture puts a field and
 * its switch on a small window, and the tests then operate them through simulated clicks and keys.
 * Results are read from the switch's own state and from the field's echo mode, which have to
 * change together.
 */
#include "ui/RevealToggle.h"

#include "ui/ControlIdentity.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace velotrix {
namespace {

// Both widgets are made for the screen member; the field is its child and is deleted with it, so
// the fixture has no clean-up of its own.
class RevealToggleTest : public testing::Test {
protected:
    RevealToggleTest() {
        screen.resize(240, 100);
        field = new QLineEdit(&screen);
        field->setGeometry(3, 10, 200, 24);
        toggle = new RevealToggle(*field, QRect(206, 10, 24, 24), &screen, 1016);
        field->setText(QStringLiteral("s3cret"));
        screen.show();
        field->setFocus();
    }

    QWidget screen;
    QLineEdit* field;
    RevealToggle* toggle;
};

TEST_F(RevealToggleTest, StartsMaskedAndEachTapSwitches) {
    EXPECT_FALSE(toggle->isRevealed());
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    EXPECT_EQ(controlIdOf(*toggle), 1016);

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle->isRevealed());
    EXPECT_EQ(field->echoMode(), QLineEdit::Normal);

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(toggle->isRevealed());
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
}

TEST_F(RevealToggleTest, MasksAFieldThatWasShown) {
    QLineEdit shown(&screen);
    // A new QLineEdit shows its text, so the masking must come from constructing the switch.
    RevealToggle other(shown, QRect(0, 50, 24, 24), &screen, 1017);
    EXPECT_EQ(shown.echoMode(), QLineEdit::Password);
}

TEST_F(RevealToggleTest, TappingLeavesTheFocusInTheField) {
    // Qt gives keyboard focus only to widgets of the active window.
    QApplication::setActiveWindow(&screen);
    field->setFocus();
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_EQ(screen.focusWidget(), field);
}

TEST_F(RevealToggleTest, TabReachesTheSwitchAfterItsFieldAndSpaceSwitchesIt) {
    QApplication::setActiveWindow(&screen);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(toggle->hasFocus());
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_TRUE(toggle->isRevealed());
    EXPECT_EQ(field->echoMode(), QLineEdit::Normal);
    QTest::keyClick(toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle->isRevealed());
    QTest::keyClick(toggle, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(field->hasFocus());
}

TEST_F(RevealToggleTest, ARevealedPasswordIsNeverCopiedOrCut) {
    QClipboard* clipboard = QApplication::clipboard();
    // A known text makes an unwanted copy visible.
    clipboard->setText(QStringLiteral("before"));
    // A masked QLineEdit refuses to copy by itself, so only the revealed state tests the switch.
    toggle->setRevealed(true);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));
    EXPECT_EQ(field->text(), QStringLiteral("s3cret"));
    EXPECT_EQ(field->contextMenuPolicy(), Qt::NoContextMenu);

    // Typing still works while it is shown.
    field->end(false);
    // The same key as the cut shortcut but without Control, so only the shortcut may be blocked.
    QTest::keyClick(field, Qt::Key_X);
    EXPECT_EQ(field->text(), QStringLiteral("s3cretx"));
}

} // namespace
} // namespace velotrix
