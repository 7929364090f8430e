// The agreement screen on its own: the text it shows, its soft keys and end codes, and what
// it offers without an agreement file.
#include "screens/startup/EulaView.h"

#include "AppFixture.h"
#include "ScreenDriver.h"
#include "screens/startup/AgreementText.h"
#include "shell/SoftKeyBar.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace velotrix {
namespace {

using test::AppFixture;
using test::ScreenDriver;

// Walks the accepting path: the text is compared whole, the keys that must do nothing are tried
// first, and F2, the right soft key, then ends the screen with next.
TEST(EulaView, ShowsTheWholeFileReadOnlyBelowTheTitle) {
    QByteArray text;
    for (int line = 0; line < 40; ++line)
        text += "Clause " + QByteArray::number(line) + " of the agreement.\n";
    AppFixture fixture({.agreementText = text});
    ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();

    EulaView view(fixture.app());
    ScreenDriver driver;
    driver.expect(ScreenId::EulaView, [&](ScreenBase& screen) {
        auto* box = ScreenDriver::control<QPlainTextEdit>(screen, eulacontrol::text);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->toPlainText(), QString::fromLatin1(text));
        EXPECT_TRUE(box->isReadOnly());
        EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // Below the title bar with 3 pixels on every side.
        const QSize client = screen.environment().clientSize;
        EXPECT_EQ(box->geometry().left(), 3);
        // QRect::right() is the last column inside the box, so a 3 pixel margin gives width - 4:
        // at a width of 240, columns 237 to 239 stay free and the box ends at 236. The bottom edge
        // follows the same rule.
        EXPECT_EQ(box->geometry().right(), client.width() - 4);
        EXPECT_EQ(box->geometry().bottom(), client.height() - 4);
        // Only a lower bound, since the top edge depends on the height of the title bar.
        EXPECT_GT(box->geometry().top(), 3);
        ASSERT_NE(screen.softKeyBar(), nullptr);
        EXPECT_EQ(screen.softKeyBar()->commandAt(0), command::decline);
        EXPECT_EQ(screen.softKeyBar()->commandAt(1), command::accept);
        // Neither Enter nor the action key ends the screen.
        ScreenDriver::pressKey(screen, Qt::Key_Return);
        ScreenDriver::pressKey(screen, Qt::Key_F5);
        EXPECT_TRUE(screen.isVisible());
        ScreenDriver::pressKey(screen, Qt::Key_F2);
    });
    EXPECT_EQ(view.exec(), endcode::next);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join('\n').toStdString();
    EXPECT_TRUE(view.agreementShown());
}

// The notice takes the place of the text, and the right key carries command 0, which means none.
// Both ways to press it, the soft key and F2, must leave the screen open, so a user cannot accept
// an agreement that was not shown.
TEST(EulaView, WithoutAnAgreementOnlyDeclineIsOffered) {
    AppFixture fixture({.agreement = false});
    ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();

    EulaView view(fixture.app());
    ScreenDriver driver;
    driver.expect(ScreenId::EulaView, [](ScreenBase& screen) {
        EXPECT_EQ(ScreenDriver::textOf(screen, eulacontrol::text),
                  QString::fromLatin1(agreementMissingNotice));
        ASSERT_NE(screen.softKeyBar(), nullptr);
        EXPECT_EQ(screen.softKeyBar()->commandAt(0), command::decline);
        EXPECT_EQ(screen.softKeyBar()->commandAt(1), 0);
        // The right key accepts nothing.
        ScreenDriver::pressSoftKey(screen, 1);
        ScreenDriver::pressKey(screen, Qt::Key_F2);
        EXPECT_TRUE(screen.isVisible());
        // The left key is the one way out tried here that works, and it has to come last because
        // it ends the modal loop.
        ScreenDriver::pressSoftKey(screen, 0);
    });
    EXPECT_EQ(view.exec(), endcode::exit);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join('\n').toStdString();
    // Tells the caller that the box held the notice and not an agreement, which the end code alone
    // does not say.
    EXPECT_FALSE(view.agreementShown());
}

} // namespace
} // namespace velotrix
