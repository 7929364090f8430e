/*
 * Runs the enter-parameters screen with a real activated token and plays the user through scripted
 * handlers. A test queues one handler for each screen it expects, opens the screen and blocks
 * until it ends; the handlers type, press keys and copy what they see into locals, which are
 * checked after the return. Screens opened by this one, such as the result, a message or the token
 * information, run nested inside the key press that caused them, so their handlers finish before
 * the pressing handler goes on. The fixture's clipboard, link opener and token store show what the
 * screen did to the outside. Handlers have to be queued before the run, and every screen needs a
 * way to end, or the run does not return.
 */
#include "screens/token/EnterParametersView.h"

#include "TokenScreenSupport.h"
#include "platform/BuildSettings.h"
#include "screens/ResultView.h"
#include "screens/token/VelotrixInfoView.h"
#include "store/TokenSettings.h"
#include "ui/ControlIdentity.h"
#include "ui/FormRows.h"
#include "ui/InputField.h"
#include "ui/TitleBar.h"

#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace velotrix {
namespace {

using test::messageLabel;
using test::ScreenDriver;
using test::typeAndNext;
namespace id = enterparameterscontrol;
using Ended = ScreenDriver::Ended;

// Base for the tests of all modes. The parameterized suites and the suite for a token without
// password derive from it and share its application, token and driver.
class EnterParametersViewTest : public testing::Test {
protected:
    // If the application or token could not be set up, googletest skips the test body and the
    // reason appears in the output.
    void SetUp() override { ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString(); }

    // Opens the screen as its opener does and returns its end code.
    int run(EnterMode mode) {
        // The screen lives on the stack and is gone when this returns, so anything a test wants to
        // know about its controls has to be copied inside a handler.
        EnterParametersView view(app(), mode);
        return view.exec();
    }

    Application& app() { return fixture.app(); }
    QString catalogueText(TextKey key) { return fixture.app().catalogue().text(key); }
    QString password() const { return fixture.token().password; }
    // Read from the store on each call, so it follows the token that is active at that moment.
    QString serial() { return fixture.app().tokenStore().settings().serialNumber(); }

    // Declared before driver, so it is destroyed after it.
    test::AppFixture fixture{{.activatedToken = true}};
    ScreenDriver driver;
};

TEST_F(EnterParametersViewTest, OneTimePasswordGoesToTheMessageScreenAndTheClipboard) {
    QString shownCode;
    QString shownLabel;
    bool masked = false;
    driver
        .expect(ScreenId::EnterParametersView,
                [&](ScreenBase& screen) {
                    auto* field = ScreenDriver::control<InputField>(screen, id::passwordField);
                    // The null check lets a missing field show up as a failed expectation instead
                    // of a crash inside the handler.
                    masked = field != nullptr && field->isMasked();
                    typeAndNext(screen, id::passwordField, password());
                })
        .expect(ScreenId::ResultView, [&](ScreenBase& screen) {
            shownCode = ScreenDriver::textOf(screen, resultcontrol::value);
            shownLabel = messageLabel(screen);
            ScreenDriver::pressSoftKey(screen, 0);
        });

    // Leaving the result screen also ends the screen below it; no handler presses a key there
    // after the password was sent.
    EXPECT_EQ(run(EnterMode::Otp), endcode::left);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    EXPECT_TRUE(masked);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{6}$")).match(shownCode).hasMatch())
        << shownCode.toStdString();
    EXPECT_EQ(shownLabel, app().catalogue().label(LabelKey::ResultViewLabelResultInfoOTP).text);
    // Exactly one entry, equal to the displayed code: the code is placed once and nothing else
    // goes to the clipboard.
    EXPECT_EQ(fixture.clipboard().placed, QList<QByteArray>{shownCode.toLatin1()});
    EXPECT_TRUE(fixture.linkOpener().requested.isEmpty());
    // Screens are listed in the order they ended, so the nested one comes first. It ends with
    // done, while the screen that opened it ends with left.
    EXPECT_EQ(driver.ended(), (std::vector<Ended>{{ScreenId::ResultView, endcode::done},
                                                  {ScreenId::EnterParametersView, endcode::left}}));
}

TEST_F(EnterParametersViewTest, SignatureAsksForThePasswordThenForTheDataFields) {
    // The start values are the opposite of what is expected, so a handler that never ran cannot
    // pass the checks.
    struct Seen {
        bool passwordShown = false;
        bool dataHiddenAtFirst = false;
        bool passwordHiddenAfter = false;
        int dataFieldsShown = 0;
        bool fourthFieldExists = true;
        bool firstFieldFocused = false;
    } seen;
    QString shownCode;
    driver
        .expect(ScreenId::EnterParametersView,
                [&](ScreenBase& screen) {
                    QWidget* data1 = ScreenDriver::control(screen, id::dataField(0));
                    seen.passwordShown =
                        ScreenDriver::control(screen, id::passwordField)->isVisible();
                    // The data field is already created in the password stage and merely hidden,
                    // so both its existence and its visibility are read.
                    seen.dataHiddenAtFirst = data1 != nullptr && !data1->isVisible();
                    // The stage has changed by the time this returns, which is why the next lines
                    // can read the new state directly.
                    typeAndNext(screen, id::passwordField, password());
                    seen.passwordHiddenAfter =
                        !ScreenDriver::control(screen, id::passwordField)->isVisible() &&
                        !ScreenDriver::control(screen, id::passwordLabel)->isVisible();
                    for (int index = 0; index < 3; ++index) {
                        // Counts a field only when its label is visible as well, so a row shown by
                        // half lowers the count below 3.
                        seen.dataFieldsShown +=
                            ScreenDriver::control(screen, id::dataField(index))->isVisible() &&
                                    ScreenDriver::control(screen, id::dataLabel(index))->isVisible()
                                ? 1
                                : 0;
                    }
                    // The profile defines three data fields; a further one is not created at all,
                    // so the lookup gives null rather than a hidden control.
                    seen.fourthFieldExists =
                        ScreenDriver::control(screen, id::dataField(3)) != nullptr;
                    // Moving to the data stage has to put the focus in its first field, so that
                    // the user can type on without clicking.
                    seen.firstFieldFocused =
                        screen.focusWidget() == ScreenDriver::control(screen, id::dataField(0));
                    ScreenDriver::typeInto(screen, id::dataField(0), QStringLiteral("12345678"));
                    ScreenDriver::typeInto(screen, id::dataField(1), QStringLiteral("250"));
                    // F5 acts as Next in the data stage. The third field stays empty, which its
                    // minimum of 0 allows.
                    ScreenDriver::pressKey(screen, Qt::Key_F5);
                })
        .expect(ScreenId::ResultView, [&](ScreenBase& screen) {
            shownCode = ScreenDriver::textOf(screen, resultcontrol::value);
            ScreenDriver::pressKey(screen, Qt::Key_F5);
        });

    EXPECT_EQ(run(EnterMode::Signature), endcode::left);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    EXPECT_TRUE(seen.passwordShown);
    EXPECT_TRUE(seen.dataHiddenAtFirst);
    EXPECT_TRUE(seen.passwordHiddenAfter);
    EXPECT_EQ(seen.dataFieldsShown, 3);
    EXPECT_FALSE(seen.fourthFieldExists);
    EXPECT_TRUE(seen.firstFieldFocused);
    // A signature has eight digits, the one-time password six, so a mix-up of the two operations
    // fails here.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{8}$")).match(shownCode).hasMatch())
        << shownCode.toStdString();
    EXPECT_EQ(fixture.clipboard().placed, QList<QByteArray>{shownCode.toLatin1()});
}

// A narrower and lower window in the data stage: the data rows are placed as at that size,
// the scroll range follows them, and the typed values, the focus and the hidden password rows
// stay.
TEST_F(EnterParametersViewTest, TheDataStageIsPlacedAgainAtANewSizeKeepingWhatWasTyped) {
    // Low enough that three rows do not fit, which the scrolling check below depends on.
    const QSize smaller(360, 150);
    bool placed = false;
    driver.expect(ScreenId::EnterParametersView, [&](ScreenBase& screen) {
        typeAndNext(screen, id::passwordField, password());
        ScreenDriver::typeInto(screen, id::dataField(0), QStringLiteral("1234"));
        ScreenDriver::typeInto(screen, id::dataField(1), QStringLiteral("250"));
        QWidget* second = ScreenDriver::control(screen, id::dataField(1));
        // The second field is chosen because the data stage starts with the focus in the first; a
        // focus reset during the resize would be noticed.
        second->setFocus();

        screen.resizeClient(smaller);
        const StyleCache& styles = screen.environment().styles;
        // The expected places come from the same row function with the new client width, the title
        // bar's height and the current style heights. The test thus follows style changes and
        // checks that the screen uses these inputs, not fixed coordinates.
        const std::vector<FormRow> rows =
            formRows(smaller.width(), screen.titleBar()->height(), styles.height(StyleSlot::Label),
                     styles.height(StyleSlot::TextField), 3);
        for (int index = 0; index < 3; ++index) {
            SCOPED_TRACE(index);
            EXPECT_EQ(ScreenDriver::control(screen, id::dataLabel(index))->geometry(),
                      rows[static_cast<size_t>(index)].label);
            EXPECT_EQ(ScreenDriver::control(screen, id::dataField(index))->geometry(),
                      rows[static_cast<size_t>(index)].field);
        }
        EXPECT_TRUE(screen.scrolling().scrolls());
        // QRect::bottom() names the last row inside the rectangle, so 1 is added to get the edge,
        // then 32 more. A last field with top 200 and height 20 has bottom 219 and gives a range
        // of 252.
        EXPECT_EQ(screen.scrolling().range(), rows.back().field.bottom() + 1 + 32);
        EXPECT_EQ(ScreenDriver::textOf(screen, id::dataField(0)), QStringLiteral("1234"));
        EXPECT_EQ(ScreenDriver::textOf(screen, id::dataField(1)), QStringLiteral("250"));
        EXPECT_EQ(screen.focusWidget(), second);
        // A new layout must not bring back the rows of the stage already passed.
        EXPECT_FALSE(ScreenDriver::control(screen, id::passwordField)->isVisible());
        EXPECT_FALSE(ScreenDriver::control(screen, id::passwordLabel)->isVisible());
        // Tells the check after the run that the handler got this far, since failed EXPECT checks
        // alone do not stop it.
        placed = true;
        ScreenDriver::pressSoftKey(screen, 0);
    });

    EXPECT_EQ(run(EnterMode::Signature), endcode::left);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    EXPECT_TRUE(placed);
}

TEST_F(EnterParametersViewTest, DataFieldsTakeDigitsOnlyUpToTheirMaximum) {
    QString typed;
    driver.expect(ScreenId::EnterParametersView, [&](ScreenBase& screen) {
        typeAndNext(screen, id::passwordField, password());
        // The demo profile allows 12 characters in its first field.
        ScreenDriver::typeInto(screen, id::dataField(0), QStringLiteral("12ab345678901234"));
        typed = ScreenDriver::textOf(screen, id::dataField(0));
        ScreenDriver::pressSoftKey(screen, 0);
    });
    EXPECT_EQ(run(EnterMode::Signature), endcode::left);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    // The input has 14 digits and two letters. The letters are dropped without using up room, then
    // the first 12 digits stay and the final 3 and 4 are refused.
    EXPECT_EQ(typed, QStringLiteral("123456789012"));
}

// A message the screen shows about its input: the screen stays, the offending field gets the
// focus, and the token is not asked (its stored state does not change).
struct ValidationCase {
    const char* name;
    EnterMode mode;
    const char* password;                // nullptr: the fixture's password
    std::vector<const char*> dataFields; // typed in the data stage; empty: no data stage
    const char* expected;
    // The id of the control that must hold the focus once the message is closed.
    int focusedControl;
};

// Gives failures the case name instead of a byte dump; it has to be in the namespace of
// ValidationCase to be found.
void PrintTo(const ValidationCase& c, std::ostream* out) {
    *out << c.name;
}

// The parameter comes through WithParamInterface because the base is already a testing::Test;
// TestWithParam would bring in that class a second time.
class EnterParametersValidationTest : public EnterParametersViewTest,
                                      public testing::WithParamInterface<ValidationCase> {};

TEST_P(EnterParametersValidationTest, ShowsTheMessageAndStays) {
    const ValidationCase& c = GetParam();
    // Taken before the run to be compared afterwards: asking the token would change this stored
    // vector.
    const QString dvBefore = app().tokenStore().dynamicVector();
    QString shown;
    int focused = -1;
    bool stillOpen = false;
    driver
        .expect(ScreenId::EnterParametersView,
                [&](ScreenBase& screen) {
                    // Null and "" are different cases here: null types the valid password, ""
                    // leaves the field empty and provokes the message.
                    const QString typedPassword =
                        c.password != nullptr ? QString::fromLatin1(c.password) : password();
                    if (c.dataFields.empty()) {
                        typeAndNext(screen, id::passwordField, typedPassword);
                    } else {
                        typeAndNext(screen, id::passwordField, typedPassword);
                        // Fields without an entry stay untouched. The case with "1234" and two
                        // empty texts passes the first field and fails at Amount, whose minimum is
                        // 1.
                        for (size_t index = 0; index < c.dataFields.size(); ++index) {
                            ScreenDriver::typeInto(screen, id::dataField(static_cast<int>(index)),
                                                   QString::fromLatin1(c.dataFields[index]));
                        }
                        // Enter in the field last typed into: the screen's Next, with its checks.
                        QTest::keyClick(
                            ScreenDriver::control(
                                screen, id::dataField(static_cast<int>(c.dataFields.size() - 1))),
                            Qt::Key_Return);
                    }
                    // Runs only after the message was closed, because the key press above returns
                    // no earlier. It therefore sees the state the user comes back to.
                    stillOpen = screen.isVisible();
                    // -1 stands for no focus at all, which matches none of the expected control
                    // ids.
                    focused =
                        screen.focusWidget() != nullptr ? controlIdOf(*screen.focusWidget()) : -1;
                    // The screen stays open after a message, so it has to be left explicitly or
                    // the run would not end.
                    ScreenDriver::pressSoftKey(screen, 0);
                })
        .expect(ScreenId::ResultView, [&](ScreenBase& screen) {
            shown = messageLabel(screen);
            // F5 closes the message here, while other tests use soft key 0; both ways must work.
            ScreenDriver::pressKey(screen, Qt::Key_F5);
        });

    EXPECT_EQ(run(c.mode), endcode::left);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    EXPECT_EQ(shown, QString::fromLatin1(c.expected));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(focused, c.focusedControl);
    // The data-stage cases are left out because their password stage has already asked the token
    // before the field check stops them.
    if (c.dataFields.empty()) {
        EXPECT_EQ(app().tokenStore().dynamicVector(), dvBefore);
    }
    EXPECT_TRUE(fixture.clipboard().placed.isEmpty());
}

// The demo profile names the data fields Account (4 to 12 digits), Amount (1 to 10) and
// Reference (0 to 16); the demo token needs passwords of 4 characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnterParametersValidationTest,
    testing::Values(ValidationCase{"EmptyPassword",
                                   EnterMode::Otp,
                                   "",
                                   {},
                                   "You must enter a password.",
                                   id::passwordField},
                    ValidationCase{"ShortPassword",
                                   EnterMode::EBanking,
                                   "123",
                                   {},
                                   "The Password is too short. Min Password length is 4",
                                   id::passwordField},
                    ValidationCase{"ShortPasswordForTheInformation",
                                   EnterMode::TokenInfo,
                                   "1",
                                   {},
                                   "The Password is too short. Min Password length is 4",
                                   id::passwordField},
                    ValidationCase{"EmptyPasswordForASignature",
                                   EnterMode::ESignature,
                                   "",
                                   {},
                                   "You must enter a password.",
                                   id::passwordField},
                    ValidationCase{"ShortFirstField",
                                   EnterMode::Signature,
                                   nullptr,
                                   {"123", ""},
                                   "Min length for Account is 4",
                                   id::dataField(0)},
                    ValidationCase{"OnlyTheFirstShortFieldIsNamed",
                                   EnterMode::ESignature,
                                   nullptr,
                                   {"1234", "", ""},
                                   "Min length for Amount is 1",
                                   id::dataField(1)}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(EnterParametersViewTest, AWrongPasswordCountsDownAndTheErasedTokenClosesTheScreen) {
    std::vector<QString> messages;
    // Used for all four messages, so they are collected in the order in which they appear.
    const auto readMessage = [&](ScreenBase& screen) {
        messages.push_back(messageLabel(screen));
        ScreenDriver::pressSoftKey(screen, 0);
    };
    driver
        .expect(ScreenId::EnterParametersView,
                [&](ScreenBase& screen) {
                    // Each press shows its message and returns once it is closed.
                    for (int attempt = 0; attempt < 4 && screen.isVisible(); ++attempt) {
                        // The same wrong password is sent each time. The loop also stops as soon
                        // as the screen is no longer visible, since typing into a closed screen
                        // would be pointless.
                        typeAndNext(screen, id::passwordField, QStringLiteral("9999"));
                    }
                })
        .expect(ScreenId::ResultView, readMessage)
        .expect(ScreenId::ResultView, readMessage)
        .expect(ScreenId::ResultView, readMessage)
        .expect(ScreenId::ResultView, readMessage);

    EXPECT_EQ(run(EnterMode::Otp), endcode::left);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    const QString invalid = catalogueText(TextKey::EnterParametersViewTextErrorPasswordInvalid);
    // replace() changes the string in place, so the function works on a copy and leaves the text
    // with its placeholder intact for the next call.
    const auto withTries = [&](int tries) {
        QString text = invalid;
        return text.replace(QStringLiteral("%_nbtriesleft_%"), QString::number(tries));
    };
    // Three messages count the tries down from 2 to 0, and the last one tells the user that the
    // token has to be activated again.
    EXPECT_EQ(messages,
              (std::vector<QString>{
                  withTries(2), withTries(1), withTries(0),
                  catalogueText(TextKey::ChangePasswordViewTextErrorReactivationNeeded)}));
    // No handler presses a key to leave this screen, so the end code shows that it closed on its
    // own.
    EXPECT_EQ(driver.ended().back(), (Ended{ScreenId::EnterParametersView, endcode::left}));
    // The failed tries have a lasting effect on the store: the token now has to be activated
    // again.
    EXPECT_TRUE(app().tokenStore().settings().needsActivation());
    EXPECT_TRUE(fixture.clipboard().placed.isEmpty());
}

TEST_F(EnterParametersViewTest, AWrongPasswordInTheSignaturePasswordStageKeepsThatStage) {
    // Starts as true, so the later check for false fails if the handler did not run.
    bool dataStage = true;
    QString message;
    driver
        .expect(ScreenId::EnterParametersView,
                [&](ScreenBase& screen) {
                    typeAndNext(screen, id::passwordField, QStringLiteral("0000"));
                    // The driver hands out the base type; the cast is valid because this handler
                    // is tied to the id of this view.
                    dataStage = static_cast<EnterParametersView&>(screen).inDataStage();
                    // A single wrong password leaves the token usable and the screen open, so the
                    // handler has to leave it.
                    ScreenDriver::pressSoftKey(screen, 0);
                })
        .expect(ScreenId::ResultView, [&](ScreenBase& screen) {
            message = messageLabel(screen);
            ScreenDriver::pressSoftKey(screen, 0);
        });
    EXPECT_EQ(run(EnterMode::ESignature), endcode::left);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    EXPECT_FALSE(dataStage);
    // The text ends with the number of tries left, which is 2 after the first wrong password, as
    // in the countdown test.
    EXPECT_TRUE(message.endsWith(QStringLiteral("2"))) << message.toStdString();
}

// The demo token type shows the code first (option 0x20) and opens the page on Next.
TEST_F(EnterParametersViewTest, EBankingOpensTheProvidersPageWithTheCodeAndSerial) {
    QString shown;
    QString bottom;
    // Starts as true, so it turns false only if the handler looked and found no request.
    bool openedBeforeNext = true;
    driver
        .expect(ScreenId::EnterParametersView,
                [&](ScreenBase& screen) { typeAndNext(screen, id::passwordField, password()); })
        .expect(ScreenId::ResultView, [&](ScreenBase& message) {
            shown = ScreenDriver::textOf(message, resultcontrol::value);
            bottom = ScreenDriver::textOf(message, resultcontrol::bottom);
            // Read before the key press below, since that press is what opens the page.
            openedBeforeNext = !fixture.linkOpener().requested.isEmpty();
            // Soft key 1 is Next on this screen. Soft key 0, used elsewhere, would leave it
            // without going on to the page.
            ScreenDriver::pressSoftKey(message, 1);
        });
    EXPECT_EQ(run(EnterMode::EBanking), endcode::left);
    EXPECT_FALSE(openedBeforeNext);
    EXPECT_EQ(bottom, QStringLiteral("Press Next to open the Velotrix demo bank"));
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    // Fatal on purpose: front() below needs a non-empty list.
    ASSERT_EQ(fixture.clipboard().placed.size(), 1);
    const QString code = QString::fromLatin1(fixture.clipboard().placed.front());
    // One code reaches three places, the screen, the clipboard and the address, and has to be the
    // same in each.
    EXPECT_EQ(shown, code);
    EXPECT_EQ(
        fixture.linkOpener().requested,
        QStringList{
            QStringLiteral("http://127.0.0.1:8480/ebanking?serial=%1&otp=%2").arg(serial(), code)});
    // Pins the serial number itself; the address check above would also pass with a wrong one, as
    // it is built from the same call.
    EXPECT_EQ(serial(), QStringLiteral("VLX1234567"));
}

// Without a browser the user learns that the page did not open, and which page it was.
TEST_F(EnterParametersViewTest, APageThatCannotBeOpenedIsShownWithItsAddress) {
    // Has to be set before the run, because the opener is used while the screens are open.
    fixture.linkOpener().handlerAvailable = false;
    QString failure;
    QString title;
    driver
        .expect(ScreenId::EnterParametersView,
                [&](ScreenBase& screen) { typeAndNext(screen, id::passwordField, password()); })
        // The code first, then Next tries to open the page.
        .expect(ScreenId::ResultView,
                [](ScreenBase& message) { ScreenDriver::pressSoftKey(message, 1); })
        .expect(ScreenId::ResultView, [&](ScreenBase& screen) {
            // This second result screen is the failure message; the first one, with the code, was
            // closed by Next.
            failure = messageLabel(screen);
            title = ScreenDriver::textOf(screen, titleBarControlId);
            ScreenDriver::pressSoftKey(screen, 0);
        });
    EXPECT_EQ(run(EnterMode::EBanking), endcode::left);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    // The code is placed on the clipboard even though the page did not open, so the user can still
    // paste it.
    ASSERT_EQ(fixture.clipboard().placed.size(), 1);
    const QString code = QString::fromLatin1(fixture.clipboard().placed.front());
    const CustomCatalog& catalogue = fixture.app().catalogue();
    // The address follows the message on a line of its own and is complete, with serial number and
    // code, so that it can be opened by hand.
    EXPECT_EQ(failure, catalogue.text(TextKey::ResultViewTextErrorLinkNotOpened) +
                           QStringLiteral("\nhttp://127.0.0.1:8480/ebanking?serial=%1&otp=%2")
                               .arg(serial(), code));
    // The title is that of the mode the user started, not a general error title.
    EXPECT_EQ(title, catalogue.text(TextKey::EnterParametersViewTextTitleEBanking));
}

TEST_F(EnterParametersViewTest, ESignatureOpensTheProvidersPageWithSignatureAndDataField) {
    driver
        .expect(ScreenId::EnterParametersView,
                [&](ScreenBase& screen) {
                    typeAndNext(screen, id::passwordField, password());
                    ScreenDriver::typeInto(screen, id::dataField(0), QStringLiteral("55501234"));
                    // The reference is left blank. Its parameter still appears in the address
                    // below, with nothing after the equals sign.
                    ScreenDriver::typeInto(screen, id::dataField(1), QStringLiteral("99"));
                    ScreenDriver::pressKey(screen, Qt::Key_F5);
                })
        .expect(ScreenId::ResultView,
                [](ScreenBase& message) { ScreenDriver::pressSoftKey(message, 1); });
    EXPECT_EQ(run(EnterMode::ESignature), endcode::left);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    ASSERT_EQ(fixture.clipboard().placed.size(), 1);
    const QString code = QString::fromLatin1(fixture.clipboard().placed.front());
    EXPECT_EQ(code.size(), 8);
    // Each typed value appears under its own name: account from the first field, amount from the
    // second. sg carries the signature taken from the clipboard.
    EXPECT_EQ(fixture.linkOpener().requested,
              QStringList{
                  QStringLiteral("http://127.0.0.1:8480/"
                                 "esignature?serial=%1&sg=%2&account=55501234&amount=99&reference=")
                      .arg(serial(), code)});
}

TEST_F(EnterParametersViewTest, TokenInformationShowsTheInformationScreenThenCloses) {
    QString text;
    driver
        .expect(ScreenId::EnterParametersView,
                [&](ScreenBase& screen) { typeAndNext(screen, id::passwordField, password()); })
        .expect(ScreenId::VelotrixInfoView, [&](ScreenBase& screen) {
            text = ScreenDriver::textOf(screen, velotrixinfocontrol::text);
            // Leaving the information also ends the screen below it, for which the first handler
            // does nothing more after sending the password.
            ScreenDriver::pressSoftKey(screen, 0);
        });
    EXPECT_EQ(run(EnterMode::TokenInfo), endcode::left);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    // The demo token: both applications (only the first counts events), time synchronisation,
    // no user id, no identifier. The clock text ends with its own line feed.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^Serial Number: VLX1234567\n"
                                          "Application 1 Count: [0-9]+\n"
                                          "Application 2 Count: \n"
                                          "Phone GMT Time:[A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} "
                                          "[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\n\n"
                                          "Client/Server Time Shift:0\n$"))
            .match(text)
            .hasMatch())
        << text.toStdString();
    // The information screen ends with left, unlike a result screen, which ends with done. The
    // opener ends with left in both cases.
    EXPECT_EQ(driver.ended(), (std::vector<Ended>{{ScreenId::VelotrixInfoView, endcode::left},
                                                  {ScreenId::EnterParametersView, endcode::left}}));
    // This mode computes no code, so there is nothing to place on the clipboard.
    EXPECT_TRUE(fixture.clipboard().placed.isEmpty());
}

TEST_F(EnterParametersViewTest, BackClosesWithoutAskingTheToken) {
    const QString dvBefore = app().tokenStore().dynamicVector();
    driver.expect(ScreenId::EnterParametersView, [&](ScreenBase& screen) {
        // A valid password is typed but not sent, so an unchanged vector shows that leaving the
        // screen does not process the input.
        ScreenDriver::typeInto(screen, id::passwordField, password());
        ScreenDriver::pressSoftKey(screen, 0);
    });
    EXPECT_EQ(run(EnterMode::Otp), endcode::left);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    EXPECT_EQ(app().tokenStore().dynamicVector(), dvBefore);
    // No second screen appeared, so Back asks for no confirmation and shows no message.
    EXPECT_EQ(driver.shown(), std::vector<ScreenId>{ScreenId::EnterParametersView});
}

// A close request from the system while this screen has another one open ends both with 5,
// the top one first, instead of this screen ending on its own with 0 after the other.
struct CloseCase {
    const char* name;
    EnterMode mode;
    // Null again selects the fixture's password, while "" brings up the validation message.
    const char* password;
    // The screen expected on top when the close request arrives.
    ScreenId top;
};

void PrintTo(const CloseCase& c, std::ostream* out) {
    *out << c.name;
}

// Shares fixture and run() with the other suites; only the parameter type differs.
class EnterParametersCloseTest : public EnterParametersViewTest,
                                 public testing::WithParamInterface<CloseCase> {};

TEST_P(EnterParametersCloseTest, TheCloseChainReachesThisScreen) {
    const CloseCase& c = GetParam();
    driver
        .expect(ScreenId::EnterParametersView,
                [&](ScreenBase& screen) {
                    typeAndNext(screen, id::passwordField,
                                c.password != nullptr ? QString::fromLatin1(c.password)
                                                      : password());
                })
        .expect(c.top, [](ScreenBase&) { ScreenDriver::closeAll(); });
    // closed has to win over left, which this screen returns when a nested screen ends in the
    // usual way.
    EXPECT_EQ(run(c.mode), endcode::closed);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    // The order matters as much as the codes: the nested screen must be gone before its opener
    // ends.
    EXPECT_EQ(driver.ended(),
              (std::vector<Ended>{{c.top, endcode::closed},
                                  {ScreenId::EnterParametersView, endcode::closed}}));
}

// Covers three ways to have a screen on top: after a computed code, after a refused input and with
// the token information. Each returns to the opener at a different point, and each of them has to
// pass the close request on.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnterParametersCloseTest,
    testing::Values(CloseCase{"ComputedCode", EnterMode::Otp, nullptr, ScreenId::ResultView},
                    CloseCase{"ValidationMessage", EnterMode::Otp, "", ScreenId::ResultView},
                    CloseCase{"TokenInformation", EnterMode::TokenInfo, nullptr,
                              ScreenId::VelotrixInfoView}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Repeats the start of two modes with a token that has no password, where the screen has to run
// the password stage itself.
class PasswordlessTokenTest : public EnterParametersViewTest {
protected:
    // The base prepares the application first; then its activated token is replaced by one of the
    // passwordless type. A result of 0 means that the activation succeeded.
    void SetUp() override {
        EnterParametersViewTest::SetUp();
        ASSERT_EQ(test::activateTokenOfType(app(), test::passwordlessTokenType(),
                                            QString::fromLatin1(build::defaultPassword)),
                  0);
        // Makes sure the token really is of the intended kind, or the tests below would check the
        // ordinary path.
        ASSERT_FALSE(app().tokenStore().settings().usesPassword());
    }
};

TEST_F(PasswordlessTokenTest, OneTimePasswordIsComputedAtOnce) {
    bool passwordRow = true;
    QString shownCode;
    driver
        .expect(ScreenId::EnterParametersView,
                [&](ScreenBase& screen) {
                    // Looks for the controls themselves and not for their visibility: for such a
                    // token the password row is not created at all. The handler presses nothing,
                    // so the code that follows comes without any user action.
                    passwordRow = ScreenDriver::control(screen, id::passwordField) != nullptr ||
                                  ScreenDriver::control(screen, id::passwordLabel) != nullptr;
                })
        .expect(ScreenId::ResultView, [&](ScreenBase& screen) {
            shownCode = ScreenDriver::textOf(screen, resultcontrol::value);
            ScreenDriver::pressSoftKey(screen, 0);
        });
    EXPECT_EQ(run(EnterMode::Otp), endcode::left);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    EXPECT_FALSE(passwordRow);
    EXPECT_EQ(shownCode.size(), 6);
    // The screen ends with left once the result is closed, just as it does with a typed password.
    EXPECT_EQ(driver.ended().back(), (Ended{ScreenId::EnterParametersView, endcode::left}));
}

TEST_F(PasswordlessTokenTest, SignatureOpensInTheDataStage) {
    bool dataStage = false;
    bool passwordRow = true;
    driver.expect(ScreenId::EnterParametersView, [&](ScreenBase& screen) {
        auto& view = static_cast<EnterParametersView&>(screen);
        // The password stage runs with the default password once the screen is up.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view.inDataStage(); }, 5000));
        // Read again after the wait, because a timeout there records a failure but lets the
        // handler go on. Visibility is tested too, so that a stage change without shown fields is
        // noticed.
        dataStage =
            view.inDataStage() && ScreenDriver::control(screen, id::dataField(0))->isVisible();
        passwordRow = ScreenDriver::control(screen, id::passwordField) != nullptr;
        // The data stage waits for input, so the handler has to leave the screen to let the run
        // return.
        ScreenDriver::pressSoftKey(screen, 0);
    });
    EXPECT_EQ(run(EnterMode::Signature), endcode::left);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    EXPECT_TRUE(dataStage);
    EXPECT_FALSE(passwordRow);
}

} // namespace
} // namespace velotrix
