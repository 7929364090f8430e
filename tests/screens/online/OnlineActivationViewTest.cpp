// The online activation screen on the offscreen platform, driven through the real modal stack
// against a provider's server on 127.0.0.1 that hands out activation data minted by the
// provider's tools; the activated token's codes are checked by the provider's verification.
#include "screens/online/OnlineActivationView.h"

#include "AppFixture.h"
#include "MintedToken.h"
#include "ProviderStub.h"
#include "ScreenDriver.h"
#include "platform/BuildSettings.h"
#include "provider/DemoToken.h"
#include "screens/ResultView.h"
#include "shell/Application.h"
#include "shell/SoftKeyBar.h"
#include "store/ResultMessage.h"
#include "ui/FormRows.h"
#include "ui/InputField.h"
#include "ui/RevealToggle.h"
#include "ui/TitleBar.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vtkc/vtkc.h>

namespace velotrix {
namespace {

using test::AppFixture;
using test::ProviderStub;
using test::ScreenDriver;
using Ended = ScreenDriver::Ended;

// Each test scripts a ScreenDriver with the screens it expects, then runs the view's exec(); the
// scripted steps run while that call lasts, and the checks after it look at the end code, the
// requests the stub received and the token store. Data goes from the typed identifier to the
// request path, from the stub's answer into the view's second stage, and from the typed passwords
// into the store. A step that closes a message or waiting screen hands its further work to
// test::afterEnd, since the activation view can be used again only when the screen above it has
// gone. Inside a step, a fatal assertion leaves only that step's lambda, so the outcome is checked
// again after exec().
const std::string activationPassword = "unlock-42";
// It differs from zero because a store that never took a shift reports 0, so a stored 90 proves
// that the server's time was used.
constexpr int serverAhead = 90; // seconds the server's clock is ahead of the phone's

// Activation data of a demo-type token; withUserId sets the user id option of the one-time
// password application.
testing::MintedOnlineToken mintToken(bool usesPassword, bool withUserId) {
    // A local copy of the demo settings, so the changes below reach only the token minted here.
    provider::StaticVectorParams params = provider::demoTokenParams();
    // A token minted this way makes the view leave out the local password row and activate with
    // the build's default password.
    if (!usesPassword) {
        params.checkMethod = 15;
        params.minPasswordLength = 0;
    }
    if (withUserId) {
        // The bit is added to whatever options the demo token already has; the other bits stay as
        // they are.
        params.app1.options |= 0x02;
    }
    // The activation password is bound into the minted data, so a test has to type exactly this
    // one to activate; "wrong" is refused by the engine.
    return testing::mintOnlineToken(params, "7654321", activationPassword);
}

// The server time is the fixed phone time plus serverAhead: with the phone at 1000 the answer says
// SERVERTIME=1090, and the shift to be stored is 90. It is worked out when the answer is built,
// not when it is sent.
std::string successAnswer(const testing::MintedOnlineToken& token) {
    return "RC=0;MSG=;SERVERTIME=" +
           std::to_string(testing::FixedEngineClock::now() + serverAhead) +
           ";XFAD=" + token.activationData.toStdString() + ";";
}

// A screen without a soft key bar gives 0, so the caller gets a failed comparison to read and not
// a null access.
int leftCommand(ScreenBase& screen) {
    return screen.softKeyBar() == nullptr ? 0 : screen.softKeyBar()->commandAt(0);
}

// Error texts stand in the label control of a ResultView, while the waiting screen leaves the
// label empty and puts its text in the value control.
QString labelOf(ScreenBase& message) {
    return ScreenDriver::textOf(message, resultcontrol::label);
}

// A control that does not exist counts as not shown, so EXPECT_FALSE(shown(...)) holds for a
// missing control as well as for a hidden one.
bool shown(ScreenBase& screen, int controlId) {
    const QWidget* control = ScreenDriver::control(screen, controlId);
    return control != nullptr && control->isVisible();
}

// Replaces the whole text, which a correction needs when the field still holds an earlier entry.
// The assertion returns from this helper only; the calling step goes on.
void setField(ScreenBase& screen, int controlId, const QString& text) {
    auto* field = ScreenDriver::control<InputField>(screen, controlId);
    ASSERT_NE(field, nullptr) << controlId;
    field->setText(text);
}

// Steps are scripted before the test constructs its view, so they look it up among the open
// screens when they run. The result is null if no such view is open, and callers assert on it
// before use.
OnlineActivationView* activationView() {
    return qobject_cast<OnlineActivationView*>(test::openScreen(ScreenId::OnlineActivationView));
}

class OnlineActivationViewTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on an application
    // that did not start.
    void SetUp() override {
        ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();
        pointAtServer(server.port());
    }

    // The %_id_% in the path is where the identifier goes: typing 4711 makes the stub see
    // /activate/4711. The url has to be set before the view sends its request.
    void pointAtServer(int port) {
        app().document().onlineActivation.url =
            UrlSpec{QStringLiteral("http"), QStringLiteral("127.0.0.1"), port,
                    QStringLiteral("/activate/%_id_%"), QString()};
    }
    Application& app() { return fixture.app(); }
    const CustomCatalog& catalogue() { return app().catalogue(); }
    // Mismatches the driver met during exec() are gathered in its list; joining them into the
    // message shows the whole list in one failure.
    void expectClean(const ScreenDriver& run) {
        EXPECT_TRUE(run.failures().isEmpty()) << run.failures().join(u'\n').toStdString();
    }
    // The waiting screen as the exchange shows it; the worker ends it.
    void expectPleaseWait(ScreenDriver& run, std::function<void()> afterwards) {
        // The callback is captured by value because the step runs during exec(), long after this
        // function and its parameter are gone.
        run.expectWaiting(ScreenId::ResultView, [this, afterwards](ScreenBase& waiting) {
            EXPECT_EQ(waiting.findChild<TitleBar*>()->text(),
                      catalogue().text(TextKey::OnlineActivationViewTextTitle));
            EXPECT_EQ(ScreenDriver::textOf(waiting, resultcontrol::value),
                      QStringLiteral("Please wait..."));
            EXPECT_EQ(labelOf(waiting), QString());
            // The waiting screen offers back as well, which is the key used to abandon a request
            // that is still running.
            EXPECT_EQ(leftCommand(waiting), command::back);
            // No key is pressed here: the exchange ends the waiting screen when its answer is in,
            // and only then does the callback run on the view below.
            test::afterEnd(waiting, afterwards);
        });
    }

    // Declared first, so the phone time is fixed before the application is built and stays so
    // until the application has been destroyed.
    testing::FixedEngineClock clock;
    AppFixture fixture;
    ProviderStub server;
};

// One run through both stages with two failed attempts on the way: the empty form, then a wrong
// activation password, then the right one. The script therefore expects the view, the waiting
// screen and two messages, in that order.
TEST_F(OnlineActivationViewTest, ActivatesFromTheServersDataAndStoresUserAndIdentifier) {
    const testing::MintedOnlineToken token = mintToken(true, true);
    server.setAnswer(successAnswer(token));
    const QString localPassword = QStringLiteral("2468");
    // Filled in the refusal step and compared after exec() with the text that resultMessage()
    // gives for the engine's code.
    QString wrongPasswordText;

    ScreenDriver run;
    run.expect(ScreenId::OnlineActivationView, [](ScreenBase& screen) {
        EXPECT_TRUE(shown(screen, onlinecontrol::identifierField));
        EXPECT_FALSE(ScreenDriver::control<InputField>(screen, onlinecontrol::identifierField)
                         ->acceptsAnyCharacter());
        // Only the first seven digits are sent and stored.
        ScreenDriver::typeInto(screen, onlinecontrol::identifierField, QStringLiteral("123456789"));
        // F5 does here what the right soft key does in the other tests: it confirms the stage and
        // sends the request.
        ScreenDriver::pressKey(screen, Qt::Key_F5);
    });
    expectPleaseWait(run, [] {
        OnlineActivationView* view = activationView();
        ASSERT_NE(view, nullptr);
        // The answer has already been taken over when the waiting screen is gone, so the view is
        // in its second stage by now and has swapped the identifier row for the activation rows.
        EXPECT_EQ(view->stage(), OnlineStage::Activation);
        EXPECT_FALSE(shown(*view, onlinecontrol::identifierField));
        for (const int id : {onlinecontrol::activationPasswordField, onlinecontrol::passwordField,
                             onlinecontrol::userIdField}) {
            EXPECT_TRUE(shown(*view, id)) << id;
        }
        // Both passwords are masked until their switch shows them.
        for (const auto& [field, reveal] :
             {std::pair{onlinecontrol::activationPasswordField,
                        onlinecontrol::activationPasswordReveal},
              std::pair{onlinecontrol::passwordField, onlinecontrol::passwordReveal}}) {
            auto* input = ScreenDriver::control<InputField>(*view, field);
            auto* toggle = ScreenDriver::control<RevealToggle>(*view, reveal);
            ASSERT_NE(input, nullptr);
            ASSERT_NE(toggle, nullptr) << reveal;
            EXPECT_EQ(input->echoMode(), QLineEdit::Password) << field;
            toggle->setRevealed(true);
            EXPECT_EQ(input->echoMode(), QLineEdit::Normal) << field;
            toggle->setRevealed(false);
        }
        EXPECT_EQ(ScreenDriver::control<InputField>(*view, onlinecontrol::userIdField)->echoMode(),
                  QLineEdit::Normal);
        // Nothing typed yet: the first check speaks.
        ScreenDriver::pressSoftKey(*view, 1);
    });
    run.expect(ScreenId::ResultView, [&](ScreenBase& message) {
        // All three fields are empty, yet only the activation password is reported, because the
        // checks run in row order and stop at the first failure.
        EXPECT_EQ(labelOf(message), catalogue().text(TextKey::OnlineActivationViewTextErrorNoCHS));
        // Registered before the key press at the end of this step, since that press ends the
        // message and the callback must be in place by then.
        test::afterEnd(message, [&] {
            OnlineActivationView* view = activationView();
            ASSERT_NE(view, nullptr);
            // Focus goes to the field the failed check was about, so the user can type at once.
            EXPECT_EQ(view->focusWidget(),
                      ScreenDriver::control(*view, onlinecontrol::activationPasswordField));
            ScreenDriver::typeInto(*view, onlinecontrol::activationPasswordField,
                                   QStringLiteral("wrong"));
            ScreenDriver::typeInto(*view, onlinecontrol::passwordField, localPassword);
            ScreenDriver::typeInto(*view, onlinecontrol::userIdField, QStringLiteral("jdoe"));
            ScreenDriver::pressSoftKey(*view, 1);
        });
        ScreenDriver::pressSoftKey(message, 0);
    });
    // The engine refuses the wrong activation password; the user corrects it.
    run.expect(ScreenId::ResultView, [&](ScreenBase& message) {
        wrongPasswordText = labelOf(message);
        // A refused activation must leave the stored token as it was, still waiting to be
        // activated.
        EXPECT_TRUE(app().tokenStore().settings().needsActivation());
        test::afterEnd(message, [&] {
            OnlineActivationView* view = activationView();
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->stage(), OnlineStage::Activation);
            // The other entries survive the refusal. Only the activation password is replaced
            // below, and the code generated at the end with localPassword shows that this entry
            // was kept too.
            EXPECT_EQ(ScreenDriver::textOf(*view, onlinecontrol::userIdField),
                      QStringLiteral("jdoe"));
            setField(*view, onlinecontrol::activationPasswordField,
                     QString::fromStdString(activationPassword));
            ScreenDriver::pressKey(*view, Qt::Key_F5);
        });
        ScreenDriver::pressSoftKey(message, 0);
    });

    OnlineActivationView view(app());
    EXPECT_EQ(view.exec(), endcode::done);
    expectClean(run);
    EXPECT_EQ(run.ended().back(), (Ended{ScreenId::OnlineActivationView, endcode::done}));
    // Nine digits were typed and seven sent. There is only one request although activation was
    // tried twice: the retry works with the data already received and does not ask the server
    // again.
    EXPECT_EQ(server.targets(), std::vector<std::string>{"/activate/1234567"});
    EXPECT_EQ(wrongPasswordText,
              resultMessage(VTKC_ERR_CODE_REJECTED, catalogue(), app().tokenStore()));

    TokenStore& store = app().tokenStore();
    EXPECT_FALSE(store.settings().needsActivation());
    EXPECT_EQ(store.identifier(), QStringLiteral("1234567"));
    EXPECT_EQ(store.userId(), QStringLiteral("jdoe"));
    // The shift is the server's time minus the phone's, 90 seconds here, positive when the server
    // is ahead.
    EXPECT_EQ(store.timeShift(), serverAhead);
    GeneratedCode code;
    // Negative results are failures. Generating with the typed local password shows that the token
    // was stored under that password.
    ASSERT_GE(app().tokenOperations().generateOtp(localPassword, code), 0);
    // The provider's side checks the code with the token's own secret and the same 90 seconds, so
    // it ties together the activation data, the local password and the stored shift.
    EXPECT_EQ(testing::providerVerify(token.sv, token.secret, 1, code.response, serverAhead), 0);
}

// Resized in the activation stage: its rows are placed as at the new size, the identifier's
// rows stay hidden, and what was typed and shown stays.
TEST_F(OnlineActivationViewTest, TheActivationStageIsPlacedAgainAtANewSize) {
    server.setAnswer(successAnswer(mintToken(true, true)));
    const QSize wider(640, 520);
    // Set on the last lines of the step. A fatal assertion there would end only the lambda, and
    // this flag then tells the test that the geometry checks were not completed.
    bool placed = false;
    // Whether the left key means back or exit depends on the configuration, so the step records it
    // and the expected end code is derived from it.
    int leftKey = 0;

    ScreenDriver run;
    run.expect(ScreenId::OnlineActivationView, [](ScreenBase& screen) {
        ScreenDriver::typeInto(screen, onlinecontrol::identifierField, QStringLiteral("4711"));
        ScreenDriver::pressSoftKey(screen, 1);
    });
    expectPleaseWait(run, [&] {
        OnlineActivationView* view = activationView();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->stage(), OnlineStage::Activation);
        // This text is never submitted; it only has to differ from empty so that a rebuilt field
        // would be noticed.
        ScreenDriver::typeInto(*view, onlinecontrol::activationPasswordField,
                               QStringLiteral("secret"));
        ScreenDriver::control<RevealToggle>(*view, onlinecontrol::activationPasswordReveal)
            ->setRevealed(true);
        ScreenDriver::typeInto(*view, onlinecontrol::userIdField, QStringLiteral("jdoe"));
        QWidget* userField = ScreenDriver::control(*view, onlinecontrol::userIdField);
        // Focus is put on the last row, away from the activation password field, so that a resize
        // that sets the focus anew would show.
        userField->setFocus();

        view->resizeClient(wider);
        const StyleCache& styles = view->environment().styles;
        // The expected rows come from the same layout function for the new width and three rows.
        // The title bar's height is read after the resize, so the rows start below the bar as it
        // now stands.
        const std::vector<FormRow> rows =
            formRows(wider.width(), view->titleBar()->height(), styles.height(StyleSlot::Label),
                     styles.height(StyleSlot::TextField), 3);
        // A masked row divides its field area between the input and its switch. The user id row
        // has no switch, so its input is expected to take the whole of rows[2].field.
        const RevealPlaces split = revealPlaces(rows[0].field);
        EXPECT_EQ(ScreenDriver::control(*view, onlinecontrol::activationPasswordLabel)->geometry(),
                  rows[0].label);
        EXPECT_EQ(ScreenDriver::control(*view, onlinecontrol::activationPasswordField)->geometry(),
                  split.field);
        EXPECT_EQ(ScreenDriver::control(*view, onlinecontrol::activationPasswordReveal)->geometry(),
                  split.reveal);
        EXPECT_EQ(ScreenDriver::control(*view, onlinecontrol::passwordLabel)->geometry(),
                  rows[1].label);
        EXPECT_EQ(userField->geometry(), rows[2].field);
        EXPECT_FALSE(shown(*view, onlinecontrol::identifierField));
        EXPECT_FALSE(shown(*view, onlinecontrol::identifierLabel));
        EXPECT_EQ(ScreenDriver::textOf(*view, onlinecontrol::activationPasswordField),
                  QStringLiteral("secret"));
        EXPECT_TRUE(
            ScreenDriver::control<RevealToggle>(*view, onlinecontrol::activationPasswordReveal)
                ->isRevealed());
        EXPECT_EQ(ScreenDriver::textOf(*view, onlinecontrol::userIdField), QStringLiteral("jdoe"));
        EXPECT_EQ(view->focusWidget(), userField);
        placed = true;
        leftKey = leftCommand(*view);
        ScreenDriver::pressSoftKey(*view, 0);
    });

    OnlineActivationView view(app());
    const int code = view.exec();
    expectClean(run);
    EXPECT_TRUE(placed);
    // The left key leaves the view without activating, and the end code must match the meaning the
    // key had when it was pressed.
    EXPECT_EQ(code, leftKey == command::exit ? endcode::exit : endcode::back);
    EXPECT_TRUE(app().tokenStore().settings().needsActivation());
}

// Without a password of its own the token must not ask for one: the row is missing, nothing is
// typed for it, and the code at the end is generated with the build's default password.
TEST_F(OnlineActivationViewTest, ATokenWithoutPasswordUsesTheDefaultOne) {
    const testing::MintedOnlineToken token = mintToken(false, true);
    server.setAnswer(successAnswer(token));

    ScreenDriver run;
    run.expect(ScreenId::OnlineActivationView, [](ScreenBase& screen) {
        ScreenDriver::typeInto(screen, onlinecontrol::identifierField, QStringLiteral("4711"));
        ScreenDriver::pressSoftKey(screen, 1);
    });
    expectPleaseWait(run, [this] {
        OnlineActivationView* view = activationView();
        ASSERT_NE(view, nullptr);
        EXPECT_FALSE(shown(*view, onlinecontrol::passwordField));
        // The user row takes the local password row's place: the second row.
        const ScreenEnvironment& env = app().screenEnvironment();
        // Two rows are asked for here, not three, because the layout counts only the rows that are
        // shown.
        const std::vector<FormRow> rows = formRows(
            env.clientSize.width(), view->findChild<TitleBar*>()->height(),
            env.styles.height(StyleSlot::Label), env.styles.height(StyleSlot::TextField), 2);
        EXPECT_EQ(ScreenDriver::control(*view, onlinecontrol::activationPasswordLabel)->geometry(),
                  rows[0].label);
        EXPECT_EQ(ScreenDriver::control(*view, onlinecontrol::userIdField)->geometry(),
                  rows[1].field);
        ScreenDriver::typeInto(*view, onlinecontrol::activationPasswordField,
                               QString::fromStdString(activationPassword));
        ScreenDriver::typeInto(*view, onlinecontrol::userIdField, QStringLiteral("user-one"));
        ScreenDriver::pressSoftKey(*view, 1);
    });

    OnlineActivationView view(app());
    EXPECT_EQ(view.exec(), endcode::done);
    expectClean(run);
    EXPECT_EQ(server.targets(), std::vector<std::string>{"/activate/4711"});
    EXPECT_EQ(app().tokenStore().userId(), QStringLiteral("user-one"));
    GeneratedCode code;
    // This works only if the activation stored the token under the default password, since the
    // user never entered one.
    ASSERT_GE(
        app().tokenOperations().generateOtp(QString::fromLatin1(build::defaultPassword), code), 0);
    EXPECT_EQ(testing::providerVerify(token.sv, token.secret, 1, code.response, serverAhead), 0);
}

// Covers the ways the first stage can fail: the check before sending, a refusal by the server, an
// answer lacking data, a server time that cannot be used, and no connection. After each the view
// must be back in its first stage with nothing stored.
TEST_F(OnlineActivationViewTest, AFailedExchangeShowsItsMessageAndKeepsTheIdentifier) {
    const QString noData =
        catalogue().text(TextKey::OnlineActivationViewTextErrorNoXFADInOnlineActivationResponse);
    // The request count is what the stub must have seen. It is 0 both when the empty identifier
    // stops the exchange and when the request goes to a port other than the stub's.
    struct Case {
        const char* name;
        QString identifier;
        std::string answer;
        bool unreachable;
        QString message;
        std::size_t requests;
    };
    // A non-zero RC shows the server's MSG, or an empty label if there is none. RC=0 without XFAD,
    // and an answer with no known key at all, both report missing activation data.
    // SERVERTIME=1773500966000, a thousand times a time in seconds such as 1773500966, is reported
    // as unreadable although XFAD is present.
    const Case cases[] = {
        {"no_identifier", QString(), "RC=0;", false,
         catalogue().text(TextKey::OnlineActivationViewTextErrorNoIdentifier), 0},
        {"refused", QStringLiteral("4711"), "RC=3;MSG=Unknown identifier.;SERVERTIME=5;", false,
         QStringLiteral("Unknown identifier."), 1},
        {"refused_without_message", QStringLiteral("4711"), "RC=17;", false, QString(), 1},
        {"no_activation_data", QStringLiteral("4711"), "RC=0;MSG=;SERVERTIME=5;", false, noData, 1},
        {"none_of_the_keys", QStringLiteral("4711"), "HELLO=1;", false, noData, 1},
        {"server_time_in_milliseconds", QStringLiteral("4711"),
         "RC=0;SERVERTIME=1773500966000;XFAD=AD;", false,
         catalogue().text(
             TextKey::SynchronizeTimeAutoViewTextErrorCouldNotParseOnlineRequestResponse),
         1},
        {"unreachable", QStringLiteral("4711"), "", true,
         QStringLiteral("Failed to connect server.\n127.0.0.1"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own application and stub, so neither a stored identifier nor a
        // counted request carries over into the next one.
        AppFixture fresh;
        ASSERT_TRUE(fresh.ready()) << fresh.problem().toStdString();
        ProviderStub stub;
        stub.setAnswer(c.answer);
        // For the unreachable case the url names a loopback port that is not in use, while the
        // stub keeps running and must still count no request.
        fresh.app().document().onlineActivation.url =
            UrlSpec{QStringLiteral("http"), QStringLiteral("127.0.0.1"),
                    c.unreachable ? test::unusedLoopbackPort() : stub.port(),
                    QStringLiteral("/activate/%_id_%"), QString()};

        ScreenDriver run;
        run.expect(ScreenId::OnlineActivationView, [&](ScreenBase& screen) {
            ScreenDriver::typeInto(screen, onlinecontrol::identifierField, c.identifier);
            ScreenDriver::pressSoftKey(screen, 1);
        });
        // An empty identifier fails before the exchange starts, so the error message comes
        // directly and there is no waiting screen to expect.
        if (!c.identifier.isEmpty()) {
            run.expectWaiting(ScreenId::ResultView, [](ScreenBase&) {});
        }
        run.expect(ScreenId::ResultView, [&](ScreenBase& message) {
            EXPECT_EQ(labelOf(message), c.message);
            EXPECT_EQ(message.findChild<TitleBar*>()->text(), QStringLiteral("Activation (Auto)"));
            EXPECT_EQ(leftCommand(message), command::back);
            test::afterEnd(message, [&] {
                OnlineActivationView* view = activationView();
                ASSERT_NE(view, nullptr);
                EXPECT_EQ(view->stage(), OnlineStage::Identifier);
                EXPECT_EQ(ScreenDriver::textOf(*view, onlinecontrol::identifierField),
                          c.identifier);
                EXPECT_EQ(view->focusWidget(),
                          ScreenDriver::control(*view, onlinecontrol::identifierField));
                ScreenDriver::pressSoftKey(*view, 0);
            });
            ScreenDriver::pressSoftKey(message, 0);
        });

        OnlineActivationView view(fresh.app());
        EXPECT_EQ(view.exec(), endcode::back);
        expectClean(run);
        EXPECT_EQ(stub.targets().size(), c.requests);
        EXPECT_TRUE(fresh.app().tokenStore().settings().needsActivation());
        // The refused case sends SERVERTIME=5, so a zero shift also shows that the time in a
        // failed answer is not stored.
        EXPECT_EQ(fresh.app().tokenStore().timeShift(), 0);
    }
}

// The phone clock of a test that lets time pass: the fixed time plus what has passed.
class PassingClock {
public:
    // The count is static and outlives the object, so it is set back to 0 before the reader is
    // handed to the engine.
    PassingClock() {
        s_passed = 0;
        VTKC_SetClock(&PassingClock::read);
    }
    ~PassingClock() { VTKC_SetClock(nullptr); }
    // A copy's destructor would take the reader away from the engine while the first object still
    // relies on it.
    PassingClock(const PassingClock&) = delete;
    PassingClock& operator=(const PassingClock&) = delete;

    static void pass(int seconds) { s_passed += seconds; }

private:
    // The engine asks for calendar parts, so the seconds are turned into a UTC date and time. The
    // fixed time is widened to 64 bits before the passed seconds are added.
    static void read(VTKC_ClockReading* now) {
        const QDateTime time = QDateTime::fromSecsSinceEpoch(
            int64_t{testing::FixedEngineClock::now()} + s_passed, QTimeZone::utc());
        *now = {time.date().year(), time.date().month(),  time.date().day(),
                time.time().hour(), time.time().minute(), time.time().second()};
    }
    // Static because the engine is given a plain function without an object to go with it.
    static inline int s_passed = 0;
};

// A user who takes two minutes to find the activation password keeps the shift of the moment
// the server's answer arrived.
TEST_F(OnlineActivationViewTest, TheShiftIsTakenWhenTheAnswerArrives) {
    const testing::MintedOnlineToken token = mintToken(true, false);
    server.setAnswer(successAnswer(token));
    // Lives inside the test body, so it replaces the clock after the fixture's one is set up and
    // is gone before that one is destroyed.
    PassingClock passing;

    ScreenDriver run;
    run.expect(ScreenId::OnlineActivationView, [](ScreenBase& screen) {
        ScreenDriver::typeInto(screen, onlinecontrol::identifierField, QStringLiteral("4711"));
        ScreenDriver::pressSoftKey(screen, 1);
    });
    expectPleaseWait(run, [] {
        OnlineActivationView* view = activationView();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->stage(), OnlineStage::Activation);
        // Time passes between the answer and the activation. A shift taken now would be 90 - 120 =
        // -30 seconds; the one taken on arrival is 90, and that is what the store must hold.
        PassingClock::pass(120);
        ScreenDriver::typeInto(*view, onlinecontrol::activationPasswordField,
                               QString::fromStdString(activationPassword));
        ScreenDriver::typeInto(*view, onlinecontrol::passwordField, QStringLiteral("2468"));
        ScreenDriver::pressSoftKey(*view, 1);
    });

    OnlineActivationView view(app());
    EXPECT_EQ(view.exec(), endcode::done);
    expectClean(run);
    EXPECT_FALSE(app().tokenStore().settings().needsActivation());
    EXPECT_EQ(app().tokenStore().timeShift(), serverAhead);
}

// The server holds its answer until the user has gone back, then sends it. The view must ignore
// it, keep the identifier, and accept the answer to a second request.
TEST_F(OnlineActivationViewTest, BackWhileWaitingDiscardsTheLateAnswer) {
    const testing::MintedOnlineToken token = mintToken(true, false);
    // Should the late answer be used, its refusal would show a message no step expects.
    server.setAnswer("RC=5;MSG=late;");
    server.hold();

    ScreenDriver run;
    // The screen waits below while the late answer is turned away.
    run.expectWaiting(ScreenId::OnlineActivationView, [](ScreenBase& screen) {
        ScreenDriver::typeInto(screen, onlinecontrol::identifierField, QStringLiteral("4711"));
        ScreenDriver::pressSoftKey(screen, 1);
    });
    run.expectWaiting(ScreenId::ResultView, [&](ScreenBase& waiting) {
        // Back is pressed only once the request has reached the server; pressed sooner, there
        // might be no late answer to turn away.
        ASSERT_TRUE(test::waitUntil([&] { return server.targets().size() == 1; }));
        test::afterEnd(waiting, [&] {
            server.release();
            ASSERT_TRUE(test::waitUntil([&] { return server.answered() == 1; }));
            // Time for the late answer to reach the client and be turned away.
            QTest::qWait(500);
            OnlineActivationView* view = activationView();
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->stage(), OnlineStage::Identifier);
            // Equal to a default answer: nothing of the late one was taken over, in addition to no
            // message being shown.
            EXPECT_EQ(view->answer(), ActivationAnswer{});
            EXPECT_EQ(ScreenDriver::textOf(*view, onlinecontrol::identifierField),
                      QStringLiteral("4711"));
            // A new attempt gets the answer of its own request.
            server.setAnswer(successAnswer(token));
            ScreenDriver::pressSoftKey(*view, 1);
        });
        ScreenDriver::pressSoftKey(waiting, 0);
    });
    expectPleaseWait(run, [&] {
        OnlineActivationView* view = activationView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->stage(), OnlineStage::Activation);
        // The data belongs to the second request, as the first answer held only a refusal.
        EXPECT_EQ(view->answer().activationData, token.activationData);
        ScreenDriver::pressSoftKey(*view, 0);
    });

    OnlineActivationView view(app());
    EXPECT_EQ(view.exec(), endcode::back);
    expectClean(run);
    // The abandoned request and the new one.
    EXPECT_EQ(server.targets().size(), 2U);
    EXPECT_TRUE(app().tokenStore().settings().needsActivation());
}

// Back is offered if offline activation is enabled or the view was opened for a reactivation. Only
// when neither holds is the left key exit, and the end code follows the key.
TEST_F(OnlineActivationViewTest, TheLeftKeyIsExitOnlyWithoutAWayBack) {
    struct Case {
        bool offlineEnabled;
        bool reactivation;
        int left;
        int endCode;
    };
    const Case cases[] = {
        {true, false, command::back, endcode::back},
        {false, true, command::back, endcode::back},
        {true, true, command::back, endcode::back},
        {false, false, command::exit, endcode::exit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "offline " << c.offlineEnabled << " reactivation " << c.reactivation);
        // One application serves all four cases because none of them activates the token. The
        // setting is written before the view is built, which reads it for its left key.
        app().document().offlineActivation.enabled = c.offlineEnabled;
        ScreenDriver run;
        run.expect(ScreenId::OnlineActivationView, [&](ScreenBase& screen) {
            EXPECT_EQ(leftCommand(screen), c.left);
            EXPECT_EQ(screen.softKeyBar()->commandAt(1), command::next);
            // F1 stands for the left soft key, as F5 does for the right one.
            ScreenDriver::pressKey(screen, Qt::Key_F1);
        });
        OnlineActivationView view(app());
        // Set before exec(), since the step checks the left key as soon as the screen is up.
        view.setReactivation(c.reactivation);
        EXPECT_EQ(view.exec(), c.endCode);
        expectClean(run);
    }
}

} // namespace
} // namespace velotrix
