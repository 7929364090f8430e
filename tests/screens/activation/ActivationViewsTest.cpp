// The activation selection and offline activation screens on the offscreen platform, driven
// through the real modal stack with tokens minted by the provider's tools.
#include "AppFixture.h"
#include "ScreenDriver.h"
#include "provider/DemoToken.h"
#include "provider/OfflineMinter.h"
#include "screens/ResultView.h"
#include "screens/activation/OfflineActivationView.h"
#include "screens/activation/SelectActivationView.h"
#include "shell/SoftKeyBar.h"
#include "ui/ChoiceEntry.h"
#include "ui/InputField.h"
#include "ui/RevealToggle.h"
#include "ui/TitleBar.h"

#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace velotrix {
namespace {

using test::AppFixture;
using test::ScreenDriver;
using Ended = ScreenDriver::Ended;

// Fixed bytes feed the minting, so the codes typed by these tests do not vary through random input
// from one run to the next.
constexpr provider::MintingEntropy entropy = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                              0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

// What the user types for a token of the demo type in another activation format.
struct MintedToken {
    // The one member that is not typed: tests put it into the document's offline activation as the
    // token type.
    QString svText;
    QString serial;
    QString code1;
    // Empty for a format whose activation code has a single part.
    QString code2;
};

// Builds a static vector from the demo parameters with the given format and options, then mints
// the codes from that same vector. The tests therefore have to install svText of the token whose
// codes they type. EXPECT is used because ASSERT cannot stand in a function that returns a value,
// so after a failed build the function still goes on and returns what it got.
MintedToken mintToken(int activationFormat, int otpOptions = 0, const char* serial = "2468024") {
    provider::StaticVectorParams params = provider::demoTokenParams();
    params.activationFormat = activationFormat;
    params.app1.options = otpOptions;
    const provider::BuiltStaticVector built = provider::buildStaticVector(params);
    EXPECT_EQ(built.code, 0);
    const provider::OfflineActivation minted =
        provider::mintOfflineActivation(built.sv, serial, entropy);
    EXPECT_EQ(minted.code, 0);
    return {QString::fromStdString(minted.svText), QString::fromStdString(minted.serial),
            QString::fromStdString(minted.code1), QString::fromStdString(minted.code2)};
}

// Gives the command of the key at position 0. A screen without a soft key bar yields 0 instead of
// a null dereference, so the caller's comparison can report it.
int leftCommand(ScreenBase& screen) {
    return screen.softKeyBar() == nullptr ? 0 : screen.softKeyBar()->commandAt(0);
}

// GoogleTest builds a new object for every test, so changes to the document or the token store do
// not reach the next test. Loops inside one test do share the application, unless they create
// their own fixture.
class ActivationViewsTest : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use app() without
    // checking the fixture again.
    void SetUp() override { ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString(); }

    Application& app() { return fixture.app(); }
    const CustomCatalog& catalogue() { return app().catalogue(); }
    // Installs the token type as the customization's offline static vector.
    void useTokenType(const MintedToken& token) {
        // Changes the document in memory. The callers do this before they construct the view that
        // works with the token type.
        app().document().offlineActivation.staticVector = token.svText;
    }
    // Belongs after exec(), because the driver's steps run, and can fail, while the modal screen
    // is open.
    void expectClean() {
        EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    }

    AppFixture fixture;
    // Declared after the fixture, so it is constructed later and destroyed earlier than the
    // application.
    ScreenDriver driver;
};

// Types a whole entry into the shown rows of an offline activation screen.
void typeEntry(ScreenBase& screen, const MintedToken& token, const QString& password,
               const QString& userId = {}) {
    // The calls do not look at which rows exist. For a one-part token code2 is empty and its row
    // is absent, and the same holds for the default user id, so those calls have no text to enter.
    ScreenDriver::typeInto(screen, offlinecontrol::serialField, token.serial);
    ScreenDriver::typeInto(screen, offlinecontrol::code1Field, token.code1);
    ScreenDriver::typeInto(screen, offlinecontrol::code2Field, token.code2);
    ScreenDriver::typeInto(screen, offlinecontrol::passwordField, password);
    ScreenDriver::typeInto(screen, offlinecontrol::userIdField, userId);
}

// Walks from the choice to the offline screen and activates, once per code format. The two formats
// differ in whether a second code row appears and in the label of the first one.
TEST_F(ActivationViewsTest, ManualChoiceActivatesWithOneOrTwoCodeParts) {
    struct Case {
        const char* name;
        int format;
        bool twoParts;
    };
    for (const Case& c : {Case{"one part", 0xD2, false}, Case{"two parts", 0xE2, true}}) {
        SCOPED_TRACE(c.name);
        const MintedToken token = mintToken(c.format);
        // Makes sure the format gave the expected number of parts before a screen opens: 0xD2 must
        // leave code2 empty, 0xE2 must fill it.
        ASSERT_EQ(token.code2.isEmpty(), !c.twoParts);
        // A successful case leaves an activated token behind, so each case needs an application of
        // its own that still requires activation.
        AppFixture fresh;
        ASSERT_TRUE(fresh.ready()) << fresh.problem().toStdString();
        Application& application = fresh.app();
        application.document().offlineActivation.staticVector = token.svText;
        ScreenDriver run;
        // The steps are only registered here and run once exec() shows the screens. They name the
        // local token and the case by reference, which works because both outlive the exec() call
        // below.
        run.expect(ScreenId::SelectActivationView,
                   [](ScreenBase& screen) {
                       // The token is not activated and this is no reactivation, so leaving the
                       // choice means leaving the program.
                       EXPECT_EQ(leftCommand(screen), command::exit);
                       // The choice opens with the automatic entry selected, so one Down reaches
                       // the manual entry that the right key then opens.
                       ScreenDriver::pressKey(screen, Qt::Key_Down);
                       ScreenDriver::pressSoftKey(screen, 1);
                   })
            .expect(ScreenId::OfflineActivationView, [&](ScreenBase& screen) {
                // Online activation is enabled: Back leads to the choice.
                EXPECT_EQ(leftCommand(screen), command::back);
                // Compares presence with the case in both directions: the row must exist for two
                // parts and must be missing for one.
                EXPECT_EQ(ScreenDriver::control(screen, offlinecontrol::code2Field) != nullptr,
                          c.twoParts);
                EXPECT_EQ(ScreenDriver::textOf(screen, offlinecontrol::code1Label),
                          c.twoParts ? QStringLiteral("Activation code (part 1)")
                                     : QStringLiteral("Activation code"));
                typeEntry(screen, token, QStringLiteral("5555"));
                // Confirms the entry from the keyboard. The reactivation test does the same
                // through the right soft key.
                ScreenDriver::pressKey(screen, Qt::Key_F5);
            });
        SelectActivationView view(application);
        EXPECT_EQ(view.exec(), endcode::done);
        EXPECT_TRUE(run.failures().isEmpty()) << run.failures().join(u'\n').toStdString();
        // Screens are listed in the order they end. The offline screen runs inside the choice, so
        // it comes first, and its success (2) ends the choice with 2 as well.
        EXPECT_EQ(run.ended(), (std::vector<Ended>{{ScreenId::OfflineActivationView, 2},
                                                   {ScreenId::SelectActivationView, 2}}));
        EXPECT_FALSE(application.tokenStore().settings().needsActivation());
        // The typed serial 2468024 is stored with the prefix VLX in front.
        EXPECT_EQ(application.tokenStore().settings().serialNumber(), QStringLiteral("VLX2468024"));
        // Shows that the password typed on the screen really protects the stored token, since 1 is
        // the accepting result.
        EXPECT_EQ(application.tokenOperations().verifyPassword(QStringLiteral("5555")), 1);
    }
}

// Looks at the password row before and after one click on the reveal control, then leaves without
// activating.
TEST_F(ActivationViewsTest, LocalPasswordIsMaskedUntilTheUserRevealsIt) {
    useTokenType(mintToken(0xD2));
    driver.expect(ScreenId::OfflineActivationView, [](ScreenBase& screen) {
        auto* field = ScreenDriver::control<InputField>(screen, offlinecontrol::passwordField);
        auto* reveal = ScreenDriver::control<RevealToggle>(screen, offlinecontrol::passwordReveal);
        // A failed ASSERT returns from this step only, not from the test body. It keeps the lines
        // below from using a null control.
        ASSERT_NE(field, nullptr);
        ASSERT_NE(reveal, nullptr);
        EXPECT_TRUE(field->isMasked());
        EXPECT_TRUE(field->acceptsAnyCharacter());
        EXPECT_EQ(field->maxLength(), 32);
        QTest::mouseClick(reveal, Qt::LeftButton);
        EXPECT_FALSE(field->isMasked());
        // No other field is masked.
        for (const int id : {offlinecontrol::serialField, offlinecontrol::code1Field}) {
            // The second code field is left out on purpose: the 0xD2 format has no such row, so
            // the lookup would give null here.
            EXPECT_FALSE(ScreenDriver::control<InputField>(screen, id)->isMasked()) << id;
        }
        ScreenDriver::pressSoftKey(screen, 0);
    });
    OfflineActivationView view(app());
    // Online activation is still enabled in this document, so the left key is Back and not Exit.
    EXPECT_EQ(view.exec(), endcode::back);
    expectClean();
}

// Reactivates a token that is already in the store. What the screen does not ask for, the serial
// and the user id, must come through unchanged, while the password and the token type are
// replaced.
TEST_F(ActivationViewsTest, ReactivationHidesSerialAndUserRowsAndKeepsTheSerial) {
    // Starts from an application whose token is already activated, which is what gives the
    // reactivation a stored serial to keep.
    AppFixture activated({.activatedToken = true});
    ASSERT_TRUE(activated.ready()) << activated.problem().toStdString();
    Application& application = activated.app();
    // The new token type wants a user id, but a reactivation cannot ask for one: the stored
    // user id stays.
    const MintedToken token = mintToken(0xD2, OptionUsesUserId, test::fixtureTokenSerial);
    application.document().offlineActivation.staticVector = token.svText;
    // Put in place before the run, so that the last check can tell a kept user id from one that
    // was emptied.
    application.tokenStore().setUserId(QStringLiteral("kept"));

    driver.expect(ScreenId::OfflineActivationView, [&](ScreenBase& screen) {
        // With online activation disabled this screen would offer Exit for a required activation.
        // The reactivation flag makes it Back.
        EXPECT_EQ(leftCommand(screen), command::back);
        EXPECT_EQ(ScreenDriver::control(screen, offlinecontrol::serialField), nullptr);
        EXPECT_EQ(ScreenDriver::control(screen, offlinecontrol::serialLabel), nullptr);
        EXPECT_EQ(ScreenDriver::control(screen, offlinecontrol::userIdField), nullptr);
        // The whole-entry helper does not fit here, because it would type a serial into a row that
        // is not shown. The codes were minted for the fixture's own serial instead, so they match
        // the stored one.
        ScreenDriver::typeInto(screen, offlinecontrol::code1Field, token.code1);
        ScreenDriver::typeInto(screen, offlinecontrol::passwordField, QStringLiteral("9876"));
        ScreenDriver::pressSoftKey(screen, 1);
    });
    // Takes effect for the step registered above as well, since that step does not run before
    // exec().
    application.document().onlineActivation.enabled = false;
    OfflineActivationView view(application);
    // Has to be set before exec(), as it decides which rows and which left key the screen shows.
    view.setReactivation(true);
    EXPECT_EQ(view.exec(), endcode::done);
    expectClean();
    EXPECT_EQ(application.tokenStore().settings().serialNumber(),
              QStringLiteral("VLX") + QString::fromLatin1(test::fixtureTokenSerial));
    // The stored token is now of the type that wants a user id.
    EXPECT_NE(application.tokenStore().settings().otpOptions() & OptionUsesUserId, 0);
    // The password entered during the reactivation is the one that counts from now on.
    EXPECT_EQ(application.tokenOperations().verifyPassword(QStringLiteral("9876")), 1);
    EXPECT_EQ(application.tokenStore().userId(), QStringLiteral("kept"));
}

// The counterpart to the reactivation: on a first activation the user row is shown for this token
// type, and its text ends up in the token store.
TEST_F(ActivationViewsTest, TypedUserIdIsStoredForATokenThatWantsOne) {
    const MintedToken token = mintToken(0xD2, OptionUsesUserId);
    useTokenType(token);
    driver.expect(ScreenId::OfflineActivationView, [&](ScreenBase& screen) {
        EXPECT_EQ(ScreenDriver::textOf(screen, offlinecontrol::userIdLabel),
                  QStringLiteral("User"));
        typeEntry(screen, token, QStringLiteral("5555"), QStringLiteral("alice"));
        ScreenDriver::pressKey(screen, Qt::Key_F5);
    });
    OfflineActivationView view(app());
    EXPECT_EQ(view.exec(), endcode::done);
    expectClean();
    EXPECT_EQ(app().tokenStore().userId(), QStringLiteral("alice"));
}

// Makes two failing tries on one open screen, a serial that is too short and then a wrong code.
// Each try must show its own message, put the focus on the row at fault and keep what was typed.
TEST_F(ActivationViewsTest, FailedCheckAndWrongCodeShowTheirMessageAndRefocus) {
    const MintedToken token = mintToken(0xD2);
    useTokenType(token);
    QStringList messages;
    // Serves both message screens. The texts are gathered in order and compared after exec(), when
    // the screens are gone.
    auto readAndGoBack = [&](ScreenBase& message) {
        messages.append(ScreenDriver::textOf(message, resultcontrol::label));
        // The message appears under the title of the offline activation, not under one of its own.
        EXPECT_EQ(ScreenDriver::textOf(message, titleBarControlId),
                  catalogue().text(TextKey::OfflineActivationViewTextTitle));
        ScreenDriver::pressSoftKey(message, 0);
    };
    driver.expect(ScreenId::OfflineActivationView, [&](ScreenBase& screen) {
        using namespace offlinecontrol;
        // Digits-only fields refuse letters.
        ScreenDriver::typeInto(screen, serialField, QStringLiteral("24a68"));
        // The letter is dropped and the digits around it stay: 24a68 becomes 2468, four digits
        // where seven are needed.
        EXPECT_EQ(ScreenDriver::textOf(screen, serialField), QStringLiteral("2468"));
        ScreenDriver::typeInto(screen, passwordField, QStringLiteral("5555"));
        // Opens the message inside this call. When it returns, the message has been read and
        // closed, so the focus can be checked at once.
        ScreenDriver::pressKey(screen, Qt::Key_F5);
        EXPECT_EQ(screen.focusWidget(), ScreenDriver::control(screen, serialField));

        // Typing adds to the text already there: 2468 followed by 024 gives the full serial
        // 2468024.
        ScreenDriver::typeInto(screen, serialField, QStringLiteral("024"));
        // Twenty ones consist of digits and so get past the field's filter, which leaves the
        // refusal to the check of the code.
        ScreenDriver::typeInto(screen, code1Field, QString(20, u'1'));
        // Typing nothing leaves the 5555 of the first try in place, as checked below.
        ScreenDriver::typeInto(screen, passwordField, QString());
        ScreenDriver::pressKey(screen, Qt::Key_F5);
        EXPECT_EQ(screen.focusWidget(), ScreenDriver::control(screen, code1Field));
        // Typed values stay for another try.
        EXPECT_EQ(ScreenDriver::textOf(screen, serialField), QStringLiteral("2468024"));
        EXPECT_EQ(ScreenDriver::textOf(screen, passwordField), QStringLiteral("5555"));
        ScreenDriver::pressSoftKey(screen, 0);
    });
    // Registered twice because two messages are expected, one for each failed try.
    driver.expect(ScreenId::ResultView, readAndGoBack);
    driver.expect(ScreenId::ResultView, readAndGoBack);
    OfflineActivationView view(app());
    EXPECT_EQ(view.exec(), endcode::back);
    expectClean();
    EXPECT_EQ(
        messages,
        (QStringList{QStringLiteral("The serial number has an invalid length (it should be 7)."),
                     catalogue().text(TextKey::ActivationViewTextErrorACode1Fails)}));
    // Neither failed try may leave a half activated token behind.
    EXPECT_TRUE(app().tokenStore().settings().needsActivation());
}

// The system's cancel key closes the choice as Back when reactivating (the user returns to the
// settings) and as Exit when the token must be activated (the program ends).
TEST_F(ActivationViewsTest, CancelKeyOnTheChoiceIsBackWhenReactivatingAndExitOtherwise) {
    struct Case {
        bool reactivation;
        // The code the choice must return when it is cancelled with the key.
        int ends;
    };
    for (const Case& c : {Case{true, endcode::left}, Case{false, endcode::exit}}) {
        ScreenDriver run;
        // Starts as true so that a step that never ran also fails the check after exec().
        bool stayed = true;
        run.expect(ScreenId::SelectActivationView, [&stayed](ScreenBase& screen) {
            ScreenDriver::pressKey(screen, Qt::Key_Escape);
            stayed = screen.isVisible();
            if (stayed) {
                // A way out in case the key did nothing: without it the modal loop would go on and
                // the test would hang instead of failing.
                ScreenDriver::closeAll();
            }
        });
        SelectActivationView view(app());
        view.setReactivation(c.reactivation);
        EXPECT_EQ(view.exec(), c.ends) << c.reactivation;
        EXPECT_FALSE(stayed) << c.reactivation;
        EXPECT_TRUE(run.failures().isEmpty()) << run.failures().join(u'\n').toStdString();
    }
}

// The soft input panel (or any input method) commits text without key presses: the
// digits-only fields keep only its digits, the password field takes everything.
TEST_F(ActivationViewsTest, DigitsOnlyFieldsRefuseLettersFromAnInputMethod) {
    // Commits text in pieces, as an input method does, so filtering key presses alone would not be
    // enough to pass.
    useTokenType(mintToken(0xD2));
    driver.expect(ScreenId::OfflineActivationView, [](ScreenBase& screen) {
        using namespace offlinecontrol;
        ScreenDriver::commitInto(screen, serialField, QStringLiteral("24"));
        ScreenDriver::commitInto(screen, serialField, QStringLiteral("ab"));
        // The filter works by character and not by commit: "ab" adds nothing, while "6x8" still
        // adds 6 and 8 to the 24 already there.
        ScreenDriver::commitInto(screen, serialField, QStringLiteral("6x8"));
        EXPECT_EQ(ScreenDriver::textOf(screen, serialField), QStringLiteral("2468"));
        ScreenDriver::commitInto(screen, code1Field, QStringLiteral("code"));
        EXPECT_EQ(ScreenDriver::textOf(screen, code1Field), QString());
        // Letters and a space both survive, in contrast to the digits-only rows above.
        ScreenDriver::commitInto(screen, passwordField, QStringLiteral("pass 1"));
        EXPECT_EQ(ScreenDriver::textOf(screen, passwordField), QStringLiteral("pass 1"));
        ScreenDriver::pressSoftKey(screen, 0);
    });
    OfflineActivationView view(app());
    EXPECT_EQ(view.exec(), endcode::back);
    expectClean();
}

// Offline activation as the only mode opens at once; its left key leaves the activation.
TEST_F(ActivationViewsTest, LeftKeyOfTheOnlyModeEndsWithExitOrBack) {
    // The two end codes are kept apart because the choice translates the result of the inner
    // screen: on a reactivation, Back from the offline screen makes the choice end with left.
    struct Case {
        bool reactivation;
        int leftKey;
        int offlineEnds;
        int selectionEnds;
    };
    for (const Case& c : {Case{false, command::exit, endcode::exit, endcode::exit},
                          Case{true, command::back, endcode::back, endcode::left}}) {
        // With online activation off, the choice has one mode to offer and opens it without
        // waiting for a key.
        app().document().onlineActivation.enabled = false;
        ScreenDriver run;
        // The choice still counts as a shown screen and needs its step, but there is nothing to
        // press on it.
        run.expect(ScreenId::SelectActivationView, [](ScreenBase&) {})
            .expect(ScreenId::OfflineActivationView, [&](ScreenBase& screen) {
                EXPECT_EQ(leftCommand(screen), c.leftKey);
                ScreenDriver::pressSoftKey(screen, 0);
            });
        SelectActivationView view(app());
        view.setReactivation(c.reactivation);
        EXPECT_EQ(view.exec(), c.selectionEnds) << c.reactivation;
        EXPECT_TRUE(run.failures().isEmpty()) << run.failures().join(u'\n').toStdString();
        EXPECT_EQ(run.ended(),
                  (std::vector<Ended>{{ScreenId::OfflineActivationView, c.offlineEnds},
                                      {ScreenId::SelectActivationView, c.selectionEnds}}));
    }
}

// A close request made while the inner screen is open must pass through both modal loops. Neither
// may take it for Back and stay open.
TEST_F(ActivationViewsTest, CloseRequestEndsTheActivationAndTheSelectionWithFive) {
    app().document().onlineActivation.enabled = false;
    driver.expect(ScreenId::SelectActivationView, [](ScreenBase&) {})
        .expect(ScreenId::OfflineActivationView, [](ScreenBase&) { ScreenDriver::closeAll(); });
    SelectActivationView view(app());
    EXPECT_EQ(view.exec(), endcode::closed);
    expectClean();
    EXPECT_EQ(driver.ended(), (std::vector<Ended>{{ScreenId::OfflineActivationView, 5},
                                                  {ScreenId::SelectActivationView, 5}}));
}

// The mirror of the offline-only test: here the online screen opens at once, and its left key
// depends in the same way on whether the activation is required.
TEST_F(ActivationViewsTest, OnlineAsTheOnlyModeOpensTheOnlineScreenAtOnce) {
    struct Case {
        bool reactivation;
        int leftKey; // Exit on a required activation, Back on a reactivation
        // What the choice returns after the left key of the online screen, so Back shows up here
        // as left.
        int ends;
    };
    for (const Case& c :
         {Case{false, command::exit, endcode::exit}, Case{true, command::back, endcode::left}}) {
        // Leaves online activation as the one mode that the choice can open.
        app().document().offlineActivation.enabled = false;
        ScreenDriver run;
        int leftKey = 0;
        run.expect(ScreenId::SelectActivationView, [](ScreenBase&) {})
            .expect(ScreenId::OnlineActivationView, [&](ScreenBase& screen) {
                leftKey = leftCommand(screen);
                ScreenDriver::pressSoftKey(screen, 0);
            });
        SelectActivationView view(app());
        view.setReactivation(c.reactivation);
        EXPECT_EQ(view.exec(), c.ends) << c.reactivation;
        EXPECT_TRUE(run.failures().isEmpty()) << run.failures().join(u'\n').toStdString();
        EXPECT_EQ(leftKey, c.leftKey);
    }
}

// One step covers the whole stay on the choice. The screens opened from it run inside the key
// press or click that opens them, so the lines after such a call already see the choice again.
TEST_F(ActivationViewsTest, AutomaticOpensTheOnlineScreenAndBackReturnsToTheChoice) {
    driver.expect(ScreenId::SelectActivationView, [&](ScreenBase& screen) {
        EXPECT_EQ(leftCommand(screen), command::back);
        auto* automatic = ScreenDriver::control<ChoiceEntry>(screen, activationcontrol::automatic);
        auto* manual = ScreenDriver::control<ChoiceEntry>(screen, activationcontrol::manual);
        ASSERT_NE(automatic, nullptr);
        ASSERT_NE(manual, nullptr);
        EXPECT_EQ(ScreenDriver::textOf(screen, activationcontrol::caption),
                  catalogue().label(LabelKey::SelectActivationViewLabelSelectSectionTitle).text);
        EXPECT_TRUE(automatic->isDrawnSelected());
        // Up on the first entry must not wrap round to the last one. Further down the same is
        // checked for Down on the last entry.
        ScreenDriver::pressKey(screen, Qt::Key_Up);
        EXPECT_TRUE(automatic->isDrawnSelected());
        ScreenDriver::pressKey(screen, Qt::Key_F5); // the online screen, then the choice again
        ScreenDriver::pressKey(screen, Qt::Key_Down);
        EXPECT_TRUE(manual->isDrawnSelected());
        EXPECT_FALSE(automatic->isDrawnSelected());
        ScreenDriver::pressKey(screen, Qt::Key_Down);
        EXPECT_TRUE(manual->isDrawnSelected());
        QTest::mouseClick(manual, Qt::LeftButton); // the offline screen, left with Back
        // Coming back from the offline screen must not reset the selection to the first entry.
        EXPECT_TRUE(manual->isDrawnSelected());
        ScreenDriver::pressSoftKey(screen, 0);
    });
    // These two follow the order in which the step above opens the screens: online first, then
    // offline. Position 0 is the left key, which takes each one back to the choice.
    driver.expectAndPress(ScreenId::OnlineActivationView, 0);
    driver.expectAndPress(ScreenId::OfflineActivationView, 0);
    SelectActivationView view(app());
    view.setReactivation(true);
    EXPECT_EQ(view.exec(), endcode::left);
    expectClean();
    // The first screen to end is the online one, and it must have ended with Back rather than with
    // an activation.
    EXPECT_EQ(driver.ended().front(), (Ended{ScreenId::OnlineActivationView, endcode::back}));
}

} // namespace
} // namespace velotrix
