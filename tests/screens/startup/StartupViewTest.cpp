// Start-up through the real modal stack on the offscreen platform: the storage message, the
// customization message, the customize screen, the agreement with the first-run marker, and the
// home screen. The home screen here is a plain screen of the test's own, so that start-up is tested
// apart from what the home screen does when it opens.
#include "screens/startup/StartupView.h"

#include "AppFixture.h"
#include "ScreenDriver.h"
#include "custom/CustomizationFiles.h"
#include "screens/ResultView.h"
#include "screens/customize/CustomizeView.h"
#include "screens/startup/EulaView.h"
#include "screens/startup/StartupRun.h"
#include "shell/Application.h"
#include "shell/SoftKeyBar.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

namespace velotrix {
namespace {

using test::AppFixture;
using test::Profile;
using test::ScreenDriver;
using Ended = ScreenDriver::Ended;

// Carries the home screen's identifier, so the driver matches it as TabBarView. The call blocks
// until the screen ends, and the end code it returns is what start-up takes as the home screen's
// result.
int homeStandIn(Application& app, QWidget* parent) {
    ScreenBase home(ScreenId::TabBarView, app.screenEnvironment(), parent);
    return home.exec();
}

void leaveHome(ScreenBase& home) {
    home.endScreen(endcode::left);
}

// Start-up runs its flow by itself; the step on it does nothing.
void nothing(ScreenBase& /*startup*/) {}

// Checks a message's label and soft keys, then presses its left key.
ScreenDriver::Step message(const QString& label, int leftCommand) {
    // Both values are captured by copy because the driver runs the step later, when the screen is
    // up and message() has long returned.
    return [label, leftCommand](ScreenBase& screen) {
        EXPECT_EQ(ScreenDriver::textOf(screen, resultcontrol::label), label);
        // A fatal check leaves only this lambda, which is enough to keep the lines below from
        // using a null bar.
        ASSERT_NE(screen.softKeyBar(), nullptr);
        EXPECT_EQ(screen.softKeyBar()->commandAt(0), leftCommand);
        // The right position has no command, so the left key is the one way on that the message
        // offers.
        EXPECT_EQ(screen.softKeyBar()->commandAt(1), 0);
        ScreenDriver::pressSoftKey(screen, 0);
    };
}

// What is left of a start-up once its view is destroyed, so that tests can check it after
// runStartup returns.
struct StartupRun {
    int exitCode;
    StartupStep lastStep;
};

// Runs the start-up screen to its end; exec() blocks, so the driver's expectations must be queued
// before this call. The screen's own end code is the same for every outcome and tells nothing
// about how the flow went, which is why the exit code and the last step are read from the view
// separately.
StartupRun runStartup(Application& app) {
    StartupView view(app, homeStandIn);
    const int code = view.exec();
    EXPECT_EQ(code, endcode::exit) << "the start-up screen always ends with 4";
    return {view.exitCode(), view.lastStep()};
}

// This text comes from a constant and not from the catalogue, unlike the storage message.
const QString notValidText = QString::fromLatin1(customizationNotValidMessage);

// The marker is looked at twice, while the agreement is open and when the home screen opens,
// because a check after the run could not tell at which point it was deleted.
TEST(Startup, FirstStartAcceptedDeletesTheMarkerAndGoesHome) {
    AppFixture fixture({.firstRun = true});
    ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();
    ScreenDriver driver;
    driver.expect(ScreenId::StartupView, nothing)
        .expect(ScreenId::EulaView,
                [&](ScreenBase& screen) {
                    // The file's CR LF line ends are shown as line breaks.
                    EXPECT_EQ(ScreenDriver::textOf(screen, eulacontrol::text),
                              QString::fromLatin1(fixture.setup().agreementText)
                                  .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
                    // Showing the agreement must not delete the marker; only accepting it may.
                    // Otherwise a start broken off here would skip the agreement next time.
                    EXPECT_TRUE(QFile::exists(fixture.firstRunMarkerPath()));
                    // A repaint of the start-up screen meanwhile starts no second flow (it
                    // would bring up a screen the driver does not expect).
                    ScreenBase::openScreens().front()->client()->repaint();
                    // Handles what the repaint may have queued while the agreement is still open,
                    // so a second flow would show itself before the key press below moves things
                    // on.
                    QCoreApplication::processEvents();
                    // The right key accepts and gives next; the left key is Decline and gives
                    // exit.
                    ScreenDriver::pressSoftKey(screen, 1);
                })
        .expect(ScreenId::TabBarView, [&](ScreenBase& home) {
            EXPECT_FALSE(QFile::exists(fixture.firstRunMarkerPath()))
                << "deleted before the home screen";
            leaveHome(home);
        });

    const StartupRun run = runStartup(fixture.app());
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join('\n').toStdString();
    // Screens are listed in the order they end, not the order they open: start-up opens first but
    // ends last, because it waits for each screen it brings up.
    EXPECT_EQ(driver.ended(), (std::vector<Ended>{{ScreenId::EulaView, endcode::next},
                                                  {ScreenId::TabBarView, endcode::left},
                                                  {ScreenId::StartupView, endcode::exit}}));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lastStep, StartupStep::Home);
}

// Covers three ways out of the agreement. The cancel key gives the same code as Decline, while
// closing by the system gives a different one, yet the result for the marker, the exit code and
// the last step is the same in all three.
TEST(Startup, AgreementNotAcceptedEndsAndKeepsTheMarker) {
    struct Case {
        const char* name;
        ScreenDriver::Step act;
        int agreementEnd;
    };
    const Case cases[] = {
        {"Decline", [](ScreenBase& s) { ScreenDriver::pressSoftKey(s, 0); }, endcode::exit},
        {"CancelKey", [](ScreenBase& s) { ScreenDriver::pressKey(s, Qt::Key_Escape); },
         endcode::exit},
        {"ClosedBySystem", [](ScreenBase& /*s*/) { ScreenDriver::closeAll(); }, endcode::closed},
    };
    // The fixture and the driver are made anew for each case, so the marker and the list of ended
    // screens do not carry over from one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppFixture fixture({.firstRun = true});
        ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();
        ScreenDriver driver;
        // No home or customize screen is expected here, so one coming up after the refusal would
        // be reported among the driver's failures.
        driver.expect(ScreenId::StartupView, nothing).expect(ScreenId::EulaView, c.act);

        const StartupRun run = runStartup(fixture.app());
        EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join('\n').toStdString();
        EXPECT_EQ(driver.ended(), (std::vector<Ended>{{ScreenId::EulaView, c.agreementEnd},
                                                      {ScreenId::StartupView, endcode::exit}}));
        EXPECT_TRUE(QFile::exists(fixture.firstRunMarkerPath()));
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.lastStep, StartupStep::Agreement);
    }
}

// Sets the conditions for three different first screens at once, so the test shows that the
// storage message wins over the other two and ends the flow.
TEST(Startup, BrokenStoreShowsOnlyTheStorageMessage) {
    // On a first run with an invalid customization too: nothing else comes up.
    AppFixture fixture({.profile = Profile::NotValid, .firstRun = true, .brokenStore = true});
    ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();
    ScreenDriver driver;
    driver.expect(ScreenId::StartupView, nothing)
        .expect(
            ScreenId::ResultView,
            message(fixture.app().catalogue().text(TextKey::StorageCorruptedText), command::exit));

    const StartupRun run = runStartup(fixture.app());
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join('\n').toStdString();
    EXPECT_EQ(driver.ended(), (std::vector<Ended>{{ScreenId::ResultView, endcode::exit},
                                                  {ScreenId::StartupView, endcode::exit}}));
    // The agreement was never shown, so it must still be due at the next start.
    EXPECT_TRUE(QFile::exists(fixture.firstRunMarkerPath()));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lastStep, StartupStep::StorageMessage);
}

// The message's Back key does not end start-up: the code back leads on to the customize screen.
// There the left key gives exit, which ends the flow with exit code 0.
TEST(Startup, InvalidCustomizationShowsTheFixedMessageThenEnds) {
    AppFixture fixture({.profile = Profile::NotValid});
    ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();
    ScreenDriver driver;
    driver.expect(ScreenId::StartupView, nothing)
        .expect(ScreenId::ResultView, message(notValidText, command::back))
        .expectAndPress(ScreenId::CustomizeView, 0);

    const StartupRun run = runStartup(fixture.app());
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join('\n').toStdString();
    EXPECT_EQ(driver.ended(), (std::vector<Ended>{{ScreenId::ResultView, endcode::back},
                                                  {ScreenId::CustomizeView, endcode::exit},
                                                  {ScreenId::StartupView, endcode::exit}}));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lastStep, StartupStep::Customize);
}

// Without a customization no message comes first: the flow goes from the accepted agreement
// straight to the customize screen, whose address field is already filled from the configured
// default.
TEST(Startup, MissingCustomizationAfterTheAgreementOffersTheDefaultAddressAndExitEnds) {
    AppFixture fixture({.profile = Profile::None,
                        .defaultProfileAddress = QStringLiteral("http://127.0.0.1:8480/profile/"),
                        .firstRun = true});
    ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();
    ScreenDriver driver;
    // Filled inside the step, because the screen and its field no longer exist when the checks
    // below run.
    QString address;
    driver.expect(ScreenId::StartupView, nothing)
        .expectAndPress(ScreenId::EulaView, 1)
        .expect(ScreenId::CustomizeView, [&](ScreenBase& screen) {
            address = ScreenDriver::textOf(screen, customizecontrol::address);
            ScreenDriver::pressSoftKey(screen, 0);
        });

    const StartupRun run = runStartup(fixture.app());
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join('\n').toStdString();
    EXPECT_EQ(address, QStringLiteral("http://127.0.0.1:8480/profile/"));
    EXPECT_EQ(driver.ended(), (std::vector<Ended>{{ScreenId::EulaView, endcode::next},
                                                  {ScreenId::CustomizeView, endcode::exit},
                                                  {ScreenId::StartupView, endcode::exit}}));
    EXPECT_FALSE(QFile::exists(fixture.firstRunMarkerPath())) << "the agreement was accepted";
    EXPECT_EQ(run.lastStep, StartupStep::Customize);
}

// The fixture's application already holds the store, and the second one is built from the same
// options, so it cannot have it too. The test expects one message with the reason, then the exit
// code for an unavailable store, and no start-up screen at all.
TEST(Startup, SecondInstanceShowsOnlyWhyAndEnds) {
    AppFixture fixture;
    ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();
    // Declared before the application they are passed to, so they are destroyed after it.
    RecordingClipboard clipboard;
    RecordingLinkOpener opener;
    Application second(fixture.options(), clipboard, opener);

    ScreenDriver driver;
    QString shownReason;
    driver.expect(ScreenId::ResultView, [&](ScreenBase& screen) {
        shownReason = ScreenDriver::textOf(screen, resultcontrol::label);
        ASSERT_NE(screen.softKeyBar(), nullptr);
        EXPECT_EQ(screen.softKeyBar()->commandAt(0), command::exit);
        ScreenDriver::pressSoftKey(screen, 0);
    });

    // The reason goes out in two ways, on the screen and through the callback. Comparing the whole
    // list also checks that it is reported exactly once.
    QStringList reported;
    EXPECT_EQ(startApplication(second, homeStandIn,
                               [&](const QString& reason) { reported.append(reason); }),
              storeUnavailableExitCode);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join('\n').toStdString();
    EXPECT_FALSE(second.lockMessage().isEmpty());
    EXPECT_EQ(shownReason, second.lockMessage());
    EXPECT_EQ(reported, QStringList{second.lockMessage()});
    EXPECT_EQ(driver.ended(), (std::vector<Ended>{{ScreenId::ResultView, endcode::exit}}));
}

// The counterpart of the second instance: startApplication gets the store and goes on to the
// start-up screen. The fixture is told not to prepare the application, as this test enters through
// startApplication and not through the view.
TEST(Startup, PreparedInstanceRunsStartUp) {
    AppFixture fixture({.prepare = false});
    ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();
    ScreenDriver driver;
    driver.expect(ScreenId::StartupView, nothing).expect(ScreenId::TabBarView, leaveHome);

    EXPECT_EQ(startApplication(fixture.app(), homeStandIn), startupExitCode);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join('\n').toStdString();
    EXPECT_EQ(driver.ended(), (std::vector<Ended>{{ScreenId::TabBarView, endcode::left},
                                                  {ScreenId::StartupView, endcode::exit}}));
}

// A token that must be activated and Exit on the activation choice: the real home screen ends
// with 4 before it shows, start-up ends, and the program's exit code is 4.
TEST(Startup, ExitOnTheActivationEndsTheProgramWithExitCodeFour) {
    // The token is not activated here, so the real home screen asks for the activation first.
    AppFixture fixture({.prepare = false});
    ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();
    ScreenDriver driver;
    driver.expect(ScreenId::StartupView, nothing)
        .expect(ScreenId::SelectActivationView, [](ScreenBase& screen) {
            ASSERT_NE(screen.softKeyBar(), nullptr);
            EXPECT_EQ(screen.softKeyBar()->commandAt(0), command::exit);
            ScreenDriver::pressSoftKey(screen, 0);
        });

    // Exit on the activation choice becomes the home screen's own end code, and the pair of Home
    // and exit is the one that gives 4. The screen's end code cannot show this, as start-up ends
    // with exit after a normal run too.
    EXPECT_EQ(startApplication(fixture.app(), openHomeScreen), 4);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join('\n').toStdString();
    // TabBarView is missing from the list because the home screen ends before it is shown.
    EXPECT_EQ(driver.ended(), (std::vector<Ended>{{ScreenId::SelectActivationView, endcode::exit},
                                                  {ScreenId::StartupView, endcode::exit}}));
}

// The program's start-up screen opens the real home screen, which opens the applications
// menu of an activated token first.
TEST(Startup, HomeScreenOfTheApplicationComesAfterTheAgreement) {
    // An activated token keeps the activation choice away, so the applications menu comes up
    // instead.
    AppFixture fixture({.firstRun = true, .activatedToken = true});
    ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();
    ScreenDriver driver;
    // leaveHome serves for the menu as well, since it does no more than end the given screen with
    // left. Leaving the menu does not end the home screen, which still comes up and has to be
    // ended itself.
    driver.expect(ScreenId::StartupView, nothing)
        .expectAndPress(ScreenId::EulaView, 1)
        .expect(ScreenId::VelotrixView, leaveHome)
        .expect(ScreenId::TabBarView, leaveHome);

    // Built without a home function, so the view uses its default; this is what the test is about.
    StartupView view(fixture.app());
    EXPECT_EQ(view.exec(), endcode::exit);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join('\n').toStdString();
    EXPECT_EQ(driver.ended(), (std::vector<Ended>{{ScreenId::EulaView, endcode::next},
                                                  {ScreenId::VelotrixView, endcode::left},
                                                  {ScreenId::TabBarView, endcode::left},
                                                  {ScreenId::StartupView, endcode::exit}}));
    EXPECT_EQ(view.lastStep(), StartupStep::Home);
}

} // namespace
} // namespace velotrix
