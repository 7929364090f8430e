/*
 * Drives the real change-password screen on an activated token and checks its messages, its focus
 * and what happens to the token. Each test queues steps in the driver and then calls run(), which
 * blocks until the screen ends; the steps type, press keys and store what they see in local
 * variables that are checked afterwards. A refused change opens a message screen on top, which
 * needs a step of its own, and leaves the change-password screen open while tries remain. The end
 * code is left in every test, so it does not tell a change from a cancel.
 */
#include "screens/token/ChangePasswordView.h"

#include "TokenScreenSupport.h"
#include "screens/ResultView.h"
#include "store/TokenSettings.h"
#include "ui/ControlIdentity.h"
#include "ui/InputField.h"
#include "ui/RevealToggle.h"

#include <gtest/gtest.h>
#include <vector>

namespace velotrix {
namespace {

using test::messageLabel;
using test::ScreenDriver;
namespace id = changepasswordcontrol;
using Ended = ScreenDriver::Ended;

class ChangePasswordViewTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString(); }

    int run() {
        ChangePasswordView view(fixture.app());
        return view.exec();
    }

    // Types both fields (cleared first) and presses the action key.
    static void enter(ScreenBase& screen, const QString& oldPassword, const QString& newPassword) {
        // A refused attempt can leave its text in the fields, and typing would then add to it.
        for (const int field : {id::oldField, id::newField}) {
            ScreenDriver::control<InputField>(screen, field)->clear();
        }
        ScreenDriver::typeInto(screen, id::oldField, oldPassword);
        ScreenDriver::typeInto(screen, id::newField, newPassword);
        // When the change is refused, the message comes up and is closed by its own step before
        // this call returns, so a caller can read the focus or try again right after it.
        ScreenDriver::pressKey(screen, Qt::Key_F5);
    }

    // Returns -1 when nothing has the focus, the same value the tests start from, so a focus that
    // was never set cannot pass as a field.
    static int focusedControl(ScreenBase& screen) {
        return screen.focusWidget() != nullptr ? controlIdOf(*screen.focusWidget()) : -1;
    }

    QString catalogueText(TextKey key) { return fixture.app().catalogue().text(key); }
    // Fills the count into the catalogue's text, so 2 replaces the placeholder. The catalogue is
    // not changed, as the replacement works on a local string.
    QString triesLeftText(int tries) {
        QString text = catalogueText(TextKey::EnterParametersViewTextErrorPasswordInvalid);
        return text.replace(QStringLiteral("%_nbtriesleft_%"), QString::number(tries));
    }

    test::AppFixture fixture{{.activatedToken = true}};
    ScreenDriver driver;
};

TEST_F(ChangePasswordViewTest, BothFieldsEmptyNamesTheNewPasswordFirst) {
    QString message;
    int focused = -1;
    // Kept to show that a change refused for empty fields leaves the stored token data as it was.
    const QString dvBefore = fixture.app().tokenStore().dynamicVector();
    driver
        .expect(ScreenId::ChangePasswordView,
                [&](ScreenBase& screen) {
                    ScreenDriver::pressKey(screen, Qt::Key_F5);
                    focused = focusedControl(screen);
                    // The message has closed and the screen is still open, so it has to be left by
                    // its left key.
                    ScreenDriver::pressSoftKey(screen, 0);
                })
        .expect(ScreenId::ResultView, [&](ScreenBase& screen) {
            message = messageLabel(screen);
            ScreenDriver::pressSoftKey(screen, 0);
        });
    EXPECT_EQ(run(), endcode::left);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    EXPECT_EQ(message, catalogueText(TextKey::ChangePasswordViewTextErrorNoNewPassword));
    EXPECT_EQ(focused, id::newField);
    EXPECT_EQ(fixture.app().tokenStore().dynamicVector(), dvBefore);
}

TEST_F(ChangePasswordViewTest, AWrongOldPasswordShowsTheTriesLeftAndStays) {
    QString message;
    int focused = -1;
    driver
        .expect(ScreenId::ChangePasswordView,
                [&](ScreenBase& screen) {
                    enter(screen, QStringLiteral("9999"), QStringLiteral("5678"));
                    focused = focusedControl(screen);
                    // The right one now: the screen closes by itself.
                    enter(screen, fixture.token().password, QStringLiteral("5678"));
                })
        .expect(ScreenId::ResultView, [&](ScreenBase& screen) {
            message = messageLabel(screen);
            ScreenDriver::pressSoftKey(screen, 0);
        });
    EXPECT_EQ(run(), endcode::left);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    // The first wrong password leaves two tries. The focus goes back to the old password, the
    // field that was wrong.
    EXPECT_EQ(message, triesLeftText(2));
    EXPECT_EQ(focused, id::oldField);
    EXPECT_EQ(driver.ended(), (std::vector<Ended>{{ScreenId::ResultView, endcode::back},
                                                  {ScreenId::ChangePasswordView, endcode::left}}));
    // Asks the token itself, because the end code left would also come from leaving without a
    // change.
    EXPECT_EQ(fixture.app().tokenOperations().verifyPassword(QStringLiteral("5678")), 1);
}

TEST_F(ChangePasswordViewTest, TheLastWrongTryLeavesTheTokenUnusableAndCloses) {
    std::vector<QString> messages;
    // One step serves for all four messages; it appends each text, so the vector keeps the order
    // in which they came up.
    const auto readMessage = [&](ScreenBase& screen) {
        messages.push_back(messageLabel(screen));
        ScreenDriver::pressSoftKey(screen, 0);
    };
    driver
        .expect(ScreenId::ChangePasswordView,
                [&](ScreenBase& screen) {
                    // The limit keeps the loop finite, and the visibility check stops it from
                    // typing into a screen that has already closed.
                    for (int attempt = 0; attempt < 4 && screen.isVisible(); ++attempt) {
                        enter(screen, QStringLiteral("0000"), QStringLiteral("5678"));
                    }
                })
        .expect(ScreenId::ResultView, readMessage)
        .expect(ScreenId::ResultView, readMessage)
        .expect(ScreenId::ResultView, readMessage)
        .expect(ScreenId::ResultView, readMessage);
    // No step presses a soft key on the change-password screen, so it can only have closed by
    // itself.
    EXPECT_EQ(run(), endcode::left);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    // The count falls from 2 to 0, and the text about the needed reactivation comes last.
    EXPECT_EQ(messages,
              (std::vector<QString>{
                  triesLeftText(2), triesLeftText(1), triesLeftText(0),
                  catalogueText(TextKey::ChangePasswordViewTextErrorReactivationNeeded)}));
    EXPECT_TRUE(fixture.app().tokenStore().settings().needsActivation());
}

TEST_F(ChangePasswordViewTest, OnlyTheNewPasswordCanBeRevealedAndItStartsMasked) {
    // Each flag starts with the value that fails its check, so the test cannot pass if the step
    // never runs.
    bool oldMasked = false;
    bool newMaskedAtFirst = false;
    bool newShownAfterTap = false;
    bool oldHasToggle = true;
    driver.expect(ScreenId::ChangePasswordView, [&](ScreenBase& screen) {
        auto* oldField = ScreenDriver::control<InputField>(screen, id::oldField);
        auto* newField = ScreenDriver::control<InputField>(screen, id::newField);
        auto* toggle = ScreenDriver::control<RevealToggle>(screen, id::newReveal);
        oldMasked = oldField->isMasked();
        newMaskedAtFirst = newField->isMasked();
        toggle->click();
        // One tap must show the new password and leave the old one masked; looking at the new
        // field alone would miss a toggle that acts on both.
        newShownAfterTap = !newField->isMasked() && oldField->isMasked();
        // The toggle found above belongs to the new password, so if it is the only one on the
        // screen, the old password has none.
        oldHasToggle = screen.findChildren<RevealToggle*>().size() != 1;
        ScreenDriver::pressSoftKey(screen, 0);
    });
    EXPECT_EQ(run(), endcode::left);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    EXPECT_TRUE(oldMasked);
    EXPECT_TRUE(newMaskedAtFirst);
    EXPECT_TRUE(newShownAfterTap);
    EXPECT_FALSE(oldHasToggle);
}

} // namespace
} // namespace velotrix
