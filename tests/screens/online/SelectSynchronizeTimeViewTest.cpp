// The time synchronisation screen on the offscreen platform, driven through the real modal
// stack against a time server on 127.0.0.1, with the phone's clock fixed so that every shift is
// exact.
#include "screens/online/SelectSynchronizeTimeView.h"

#include "AppFixture.h"
#include "MintedToken.h"
#include "ProviderStub.h"
#include "ScreenDriver.h"
#include "screens/ResultView.h"
#include "shell/Application.h"
#include "shell/SoftKeyBar.h"
#include "ui/ChoiceEntry.h"
#include "ui/TimeField.h"
#include "ui/TitleBar.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <string>

namespace velotrix {
namespace {

using test::AppFixture;
using test::ProviderStub;
using test::ScreenDriver;
using Ended = ScreenDriver::Ended;

// In seconds. It differs from 0, which the store file yields before anything is saved, and from
// every shift the cases below use, so a kept shift cannot be mistaken for a new one.
constexpr int32_t storedShift = 3600;
// The three faces get titles of their own, so that a test sees which one is up.
const QString choiceTitle = QStringLiteral("Choose how");
const QString autoTitle = QStringLiteral("Asking the server");
const QString manualTitle = QStringLiteral("Type GMT");

QString titleOf(ScreenBase& screen) {
    return screen.findChild<TitleBar*>()->text();
}

// A control that does not exist counts as not shown, so a negative check alone does not prove that
// the control was created.
bool shown(ScreenBase& screen, int controlId) {
    const QWidget* control = ScreenDriver::control(screen, controlId);
    return control != nullptr && control->isVisible();
}

// The instant the two pickers show, read as UTC.
QDateTime pickerTime(ScreenBase& screen) {
    const auto* date = ScreenDriver::control<TimeField>(screen, synccontrol::dateField);
    const auto* time = ScreenDriver::control<TimeField>(screen, synccontrol::timeField);
    return QDateTime(date->date(), time->time(), QTimeZone::utc());
}

// Takes seconds since the epoch and splits them over the two pickers in UTC, the reverse of
// pickerTime(). Setting only one would leave the other half of the old instant in place.
void setPickers(ScreenBase& screen, int64_t seconds) {
    const QDateTime instant = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
    ScreenDriver::control<TimeField>(screen, synccontrol::dateField)->setDate(instant.date());
    ScreenDriver::control<TimeField>(screen, synccontrol::timeField)->setTime(instant.time());
}

// Null when the screen is not open. The steps that run after a message has ended use this to reach
// the screen beneath it, as they are handed no screen of their own.
SelectSynchronizeTimeView* syncView() {
    return qobject_cast<SelectSynchronizeTimeView*>(
        test::openScreen(ScreenId::SelectSynchronizeTimeView));
}

class SelectSynchronizeTimeViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();
        CustomCatalog& catalogue = app().document().catalog;
        *catalogue.textForKey("SelectSynchronizeTimeViewTextTitle") = choiceTitle;
        *catalogue.textForKey("SynchronizeTimeAutoViewTextTitle") = autoTitle;
        *catalogue.textForKey("SynchronizeTimeManualViewTextTitle") = manualTitle;
        pointAtServer(server.port());
        // In memory only: a synchronisation that stores saves it.
        app().tokenStore().setTimeShift(storedShift);
    }

    void pointAtServer(int port) {
        app().document().synchronizeTime.url = UrlSpec{
            QStringLiteral("http"), QStringLiteral("127.0.0.1"), port, QStringLiteral("/time"), {}};
    }
    Application& app() { return fixture.app(); }
    const CustomCatalog& catalogue() { return app().catalogue(); }
    // The shift as the store file holds it.
    int32_t savedShift() {
        // A second store on the same key and directory reads what has reached the disk, whatever
        // the application holds in memory. Until a synchronisation saves, it gives 0 and not
        // storedShift.
        TokenStore store(fixture.setup().providerKey, fixture.storeDirectory());
        EXPECT_TRUE(store.load());
        return store.timeShift();
    }
    void expectClean(const ScreenDriver& run) {
        EXPECT_TRUE(run.failures().isEmpty()) << run.failures().join(u'\n').toStdString();
    }
    static int64_t now() { return testing::FixedEngineClock::now(); }
    std::string timeAnswer(int64_t serverTime) {
        return "SERVERTIME=" + std::to_string(serverTime) + ";";
    }
    // Registers the waiting message as the next screen to come; the checks run later, inside
    // exec(). That is why the step is captured by value: the parameter is gone by then. The step
    // runs last, so it may end the waiting screen.
    void expectPleaseWait(
        ScreenDriver& run, ScreenDriver::Step then = [](ScreenBase&) {}) {
        run.expectWaiting(ScreenId::ResultView, [then](ScreenBase& waiting) {
            EXPECT_EQ(titleOf(waiting), autoTitle);
            EXPECT_EQ(ScreenDriver::textOf(waiting, resultcontrol::value),
                      QStringLiteral("Please wait..."));
            EXPECT_EQ(waiting.softKeyBar()->commandAt(0), command::back);
            then(waiting);
        });
    }

    // Declared first, so the clock is already fixed when the application is built and is still
    // fixed when it is torn down. Expected shifts rely on now() giving the same second throughout
    // a test.
    testing::FixedEngineClock clock;
    AppFixture fixture;
    ProviderStub server;
};

// The shift is the server's time minus the phone's: an answer of now() + 90 must store 90, and one
// of now() - 7200 must store -7200. The third case, 90000, exceeds a day (86400) and also the
// 43200 that bounds manual entry, which shows that the automatic way has no such bound.
TEST_F(SelectSynchronizeTimeViewTest, AutomaticStoresTheServersShiftWithoutLimit) {
    struct Case {
        const char* name;
        int32_t serverAhead;
        bool tap; // a tap on Automatic starts at once; else the action key
    };
    const Case cases[] = {
        {"server_ahead_by_the_action_key", 90, false},
        {"phone_two_hours_ahead_by_a_tap", -7200, true},
        {"more_than_a_day", 90000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setAnswer(timeAnswer(now() + c.serverAhead));
        // The steps are queued before exec(), which blocks until the screen ends; the driver runs
        // them in this order as the screens appear.
        ScreenDriver run;
        run.expect(ScreenId::SelectSynchronizeTimeView, [&](ScreenBase& screen) {
            EXPECT_EQ(titleOf(screen), choiceTitle);
            for (const int id :
                 {synccontrol::sectionTitle, synccontrol::automatic, synccontrol::manual}) {
                EXPECT_TRUE(shown(screen, id)) << id;
            }
            for (const int id :
                 {synccontrol::gmtTitle, synccontrol::dateField, synccontrol::timeField}) {
                EXPECT_FALSE(shown(screen, id)) << id;
            }
            auto* automatic = ScreenDriver::control<ChoiceEntry>(screen, synccontrol::automatic);
            EXPECT_TRUE(automatic->isDrawnSelected());
            EXPECT_FALSE(
                ScreenDriver::control<ChoiceEntry>(screen, synccontrol::manual)->isDrawnSelected());
            if (c.tap) {
                QTest::mouseClick(automatic, Qt::LeftButton);
            } else {
                ScreenDriver::pressKey(screen, Qt::Key_F5);
            }
        });
        expectPleaseWait(run);

        SelectSynchronizeTimeView view(app());
        EXPECT_EQ(view.exec(), endcode::back);
        expectClean(run);
        EXPECT_EQ(app().tokenStore().timeShift(), c.serverAhead);
        // The cases share one store, but each shift differs from the one before, so a value left
        // over from the previous case would fail here.
        EXPECT_EQ(savedShift(), c.serverAhead);
    }
    // The server lives as long as the test, so its list grows over the cases: three runs, one
    // request each, with no query after the path.
    EXPECT_EQ(server.targets(), (std::vector<std::string>(3, "/time")));
}

TEST_F(SelectSynchronizeTimeViewTest, AFailedAutomaticSynchronisationKeepsTheShift) {
    struct Case {
        const char* name;
        std::string answer;
        bool unreachable;
        TextKey message;
    };
    // The first answer holds two near misses of the field name, one a part of SERVERTIME and one a
    // letter longer, so a search for a mere piece of text would wrongly find a time. The second
    // case never gets an answer, so its text stays empty.
    const Case cases[] = {
        {"answer_without_the_time_field", "TIME=5;SERVERTIMES=7;", false,
         TextKey::SynchronizeTimeAutoViewTextErrorCouldNotParseOnlineRequestResponse},
        // A transport failure has a status of 12000 or more: the request-failed text.
        {"unreachable_port", "", true,
         TextKey::SynchronizeTimeAutoViewTextErrorOnlineRequestFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setAnswer(c.answer);
        pointAtServer(c.unreachable ? test::unusedLoopbackPort() : server.port());
        ScreenDriver run;
        run.expectAndKey(ScreenId::SelectSynchronizeTimeView, Qt::Key_F5);
        expectPleaseWait(run);
        run.expect(ScreenId::ResultView, [&](ScreenBase& message) {
            EXPECT_EQ(ScreenDriver::textOf(message, resultcontrol::label),
                      catalogue().text(c.message));
            EXPECT_EQ(titleOf(message), autoTitle);
            // Must be set up before the key below ends the message. The view lies under the
            // message's modal loop and gets its Back key only once that loop has returned; without
            // that key exec() would not end.
            test::afterEnd(message, [] {
                SelectSynchronizeTimeView* view = syncView();
                ASSERT_NE(view, nullptr);
                EXPECT_EQ(view->mode(), SyncMode::Automatic);
                ScreenDriver::pressSoftKey(*view, 0);
            });
            ScreenDriver::pressSoftKey(message, 0);
        });

        SelectSynchronizeTimeView view(app());
        EXPECT_EQ(view.exec(), endcode::back);
        expectClean(run);
        EXPECT_EQ(app().tokenStore().timeShift(), storedShift);
        // The shift from SetUp() lives in memory only, so 0 in the file proves that the failure
        // saved nothing, not even the old value.
        EXPECT_EQ(savedShift(), 0);
    }
}

// The order of events is forced: the request reaches the server and is held, the user cancels, and
// only then does the answer go out. An answer 500 seconds ahead differs from the stored 3600, so
// adopting it would show.
TEST_F(SelectSynchronizeTimeViewTest, TheActionKeyWhileWaitingDiscardsTheLateAnswer) {
    server.setAnswer(timeAnswer(now() + 500));
    server.hold();
    ScreenDriver run;
    // The screen waits below while the late answer is turned away.
    run.expectWaiting(ScreenId::SelectSynchronizeTimeView,
                      [](ScreenBase& screen) { ScreenDriver::pressKey(screen, Qt::Key_F5); });
    expectPleaseWait(run, [&](ScreenBase& waiting) {
        // Without this wait the key could cancel before the request had arrived, and there would
        // be no late answer to turn away.
        ASSERT_TRUE(test::waitUntil([&] { return server.targets().size() == 1; }));
        test::afterEnd(waiting, [&] {
            server.release();
            // The count rises inside the handler, before the reply has travelled back. It proves
            // that the answer was let go, not that the client has seen it, hence the extra pause.
            ASSERT_TRUE(test::waitUntil([&] { return server.answered() == 1; }));
            // Time for the late answer to reach the client and be turned away.
            QTest::qWait(500);
            SelectSynchronizeTimeView* view = syncView();
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->mode(), SyncMode::Automatic);
            EXPECT_EQ(app().tokenStore().timeShift(), storedShift);
            ScreenDriver::pressSoftKey(*view, 0);
        });
        ScreenDriver::pressKey(waiting, Qt::Key_F5);
    });

    SelectSynchronizeTimeView view(app());
    EXPECT_EQ(view.exec(), endcode::back);
    expectClean(run);
    // The waiting message is the first screen to end. The action key ends it with next, so the
    // view has to treat that end code as a cancel too.
    EXPECT_EQ(run.ended().front(), (Ended{ScreenId::ResultView, endcode::next}));
    EXPECT_EQ(app().tokenStore().timeShift(), storedShift);
    EXPECT_EQ(savedShift(), 0);
}

// The limit includes its ends: 12 * 3600 = 43200 is accepted in both directions and one second
// more is refused. The pickers hold GMT time, so now() + 43201 in them means a shift of 43201.
TEST_F(SelectSynchronizeTimeViewTest, AManualShiftMustLieWithinTwelveHours) {
    struct Case {
        const char* name;
        int32_t ahead; // of the phone's clock
        bool accepted;
    };
    const Case cases[] = {
        {"twelve_hours_ahead", 43200, true},
        {"twelve_hours_behind", -43200, true},
        {"one_second_more_ahead", 43201, false},
        {"one_second_more_behind", -43201, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An accepted case leaves its own shift behind. Without the reset the second case would
        // find its pickers preset to now() + 43200, and the preset check below would fail.
        app().tokenStore().setTimeShift(storedShift);
        // The file is not reset between cases: the refused ones start with the -43200 that the
        // second case saved. So they compare with the value read here and not with 0.
        const int32_t savedBefore = savedShift();
        ScreenDriver run;
        run.expect(ScreenId::SelectSynchronizeTimeView, [&](ScreenBase& screen) {
            // Preset to the token's time: the phone's GMT time plus the stored shift.
            EXPECT_EQ(pickerTime(screen).toSecsSinceEpoch(), now() + storedShift);
            EXPECT_EQ(
                ScreenDriver::control<TimeField>(screen, synccontrol::timeField)->displayFormat(),
                QStringLiteral("HH:mm:ss"));
            ScreenDriver::pressKey(screen, Qt::Key_Down);
            EXPECT_TRUE(
                ScreenDriver::control<ChoiceEntry>(screen, synccontrol::manual)->isDrawnSelected());
            // The manual entry is another face of the same screen, not a new one: the title and
            // the visible controls change while this step goes on with the same object.
            ScreenDriver::pressKey(screen, Qt::Key_F5);
            EXPECT_EQ(titleOf(screen), manualTitle);
            EXPECT_FALSE(shown(screen, synccontrol::automatic));
            for (const int id :
                 {synccontrol::gmtTitle, synccontrol::dateField, synccontrol::timeField}) {
                EXPECT_TRUE(shown(screen, id)) << id;
            }
            setPickers(screen, now() + c.ahead);
            ScreenDriver::pressSoftKey(screen, 1);
        });
        // An accepted shift closes the view without a message, so only the refused cases queue
        // one.
        if (!c.accepted) {
            run.expect(ScreenId::ResultView, [&](ScreenBase& message) {
                EXPECT_EQ(ScreenDriver::textOf(message, resultcontrol::label),
                          QStringLiteral("The time shift is out of range -/+12 Hours."));
                EXPECT_EQ(titleOf(message), manualTitle);
                test::afterEnd(message, [&] {
                    SelectSynchronizeTimeView* view = syncView();
                    ASSERT_NE(view, nullptr);
                    EXPECT_EQ(view->mode(), SyncMode::ManualEntry);
                    // The refused entry stays in the pickers, so the user can correct it instead
                    // of starting again from the preset time.
                    EXPECT_EQ(pickerTime(*view).toSecsSinceEpoch(), now() + c.ahead);
                    // Back returns to the choice with Manual marked; Back again ends.
                    ScreenDriver::pressSoftKey(*view, 0);
                    EXPECT_EQ(view->mode(), SyncMode::Manual);
                    EXPECT_EQ(titleOf(*view), choiceTitle);
                    EXPECT_TRUE(shown(*view, synccontrol::manual));
                    EXPECT_FALSE(shown(*view, synccontrol::dateField));
                    EXPECT_TRUE(ScreenDriver::control<ChoiceEntry>(*view, synccontrol::manual)
                                    ->isDrawnSelected());
                    ScreenDriver::pressSoftKey(*view, 0);
                });
                ScreenDriver::pressSoftKey(message, 0);
            });
        }

        SelectSynchronizeTimeView view(app());
        EXPECT_EQ(view.exec(), endcode::back);
        expectClean(run);
        // Memory and file can differ after a refusal: memory keeps the 3600 set for this case, the
        // file what an earlier case saved.
        EXPECT_EQ(app().tokenStore().timeShift(), c.accepted ? c.ahead : storedShift);
        EXPECT_EQ(savedShift(), c.accepted ? c.ahead : savedBefore);
    }
    EXPECT_TRUE(server.targets().empty());
}

// An empty address leaves no automatic way, so the choice is skipped and Back closes the screen at
// once, where it otherwise returns to the choice.
TEST_F(SelectSynchronizeTimeViewTest, WithoutATimeServerItOpensOnTheManualEntry) {
    struct Case {
        const char* name;
        int softKey;
        int32_t saved;
    };
    // The order matters: the file survives from case to case, and back_closes can expect 0 only
    // before the other case has saved 3600.
    const Case cases[] = {
        {"back_closes", 0, 0},
        // Next without a change stores the current shift again (the clock stands still).
        {"next_stores_the_shift_again", 1, storedShift},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app().document().synchronizeTime.url = UrlSpec{};
        ScreenDriver run;
        run.expect(ScreenId::SelectSynchronizeTimeView, [&](ScreenBase& screen) {
            EXPECT_EQ(syncView()->mode(), SyncMode::ManualEntry);
            EXPECT_EQ(titleOf(screen), manualTitle);
            EXPECT_FALSE(shown(screen, synccontrol::sectionTitle));
            EXPECT_TRUE(shown(screen, synccontrol::dateField));
            EXPECT_EQ(pickerTime(screen).toSecsSinceEpoch(), now() + storedShift);
            ScreenDriver::pressSoftKey(screen, c.softKey);
        });
        SelectSynchronizeTimeView view(app());
        EXPECT_EQ(view.exec(), endcode::back);
        expectClean(run);
        // Both keys end the view with the same code, so only the saved value tells a store from a
        // plain close.
        EXPECT_EQ(savedShift(), c.saved);
    }
}

} // namespace
} // namespace velotrix
