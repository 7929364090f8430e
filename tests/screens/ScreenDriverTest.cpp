// The screen driver's own failures: a flow that goes wrong is reported fast, naming the screen
// that was there and the one the test expected, and a step that waits on purpose may.

#include "ScreenDriver.h"

#include "custom/CustomCatalog.h"
#include "navigation/Navigation.h"
#include "platform/AppDirectory.h"
#include "shell/ScreenBase.h"
#include "shell/ScreenEnvironment.h"
#include "ui/StyleCache.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace velotrix {
namespace {

using test::ScreenDriver;

// Far above any settle time below: a failure reported by it would mean the fast path broke.
constexpr int watchdogMilliseconds = 20000;

class ScreenDriverTest : public testing::Test {
protected:
    // Opens a bare screen of kind id and returns its end code.
    int open(ScreenId id) {
        ScreenBase screen(id, env, nullptr);
        return screen.exec();
    }

    QTemporaryDir dir;
    CustomCatalog catalogue;
    StyleCache styles{catalogue};
    ScreenEnvironment env{catalogue, styles, AppDirectory(dir.path()), {240, 320}};
};

TEST_F(ScreenDriverTest, AnUnexpectedScreenIsNamedWithTheOneExpectedAndClosedAtOnce) {
    ScreenDriver driver(2000, watchdogMilliseconds);
    driver.expectAndPress(ScreenId::VelotrixView, 0);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(open(ScreenId::ResultView), endcode::closed);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(driver.failures(),
              (QStringList{QStringLiteral("unexpected screen ResultView came up; expected "
                                          "VelotrixView"),
                           QStringLiteral("never shown: VelotrixView")}));
}

TEST_F(ScreenDriverTest, AScreenLeftOpenAfterItsStepFailsAfterTheSettleTime) {
    struct Case {
        const char* name;
        bool anotherStepQueued;
        const char* failure;
    };
    const Case cases[] = {
        {"next screen never comes", true,
         "ResultView stayed open 300 ms after its step with nothing new shown; expected "
         "VelotrixView"},
        {"last screen never ends", false,
         "ResultView stayed open 300 ms after its step with nothing new shown; expected it to "
         "end, every step had run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenDriver driver(300, watchdogMilliseconds);
        driver.expect(ScreenId::ResultView, [](ScreenBase&) {});
        if (c.anotherStepQueued) {
            driver.expectAndPress(ScreenId::VelotrixView, 0);
        }
        EXPECT_EQ(open(ScreenId::ResultView), endcode::closed);
        ASSERT_FALSE(driver.failures().isEmpty());
        EXPECT_EQ(driver.failures().front(), QString::fromLatin1(c.failure));
    }
}

TEST_F(ScreenDriverTest, AWaitingStepMayOutlastTheSettleTimeButNotTheWatchdog) {
    {
        ScreenDriver driver(100, watchdogMilliseconds);
        driver.expectWaiting(ScreenId::ResultView, [](ScreenBase& screen) {
            QTimer::singleShot(600, &screen, [&screen] { screen.endScreen(endcode::next); });
        });
        EXPECT_EQ(open(ScreenId::ResultView), endcode::next);
        EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    }
    {
        ScreenDriver driver(100, 700);
        driver.expectWaiting(ScreenId::ResultView, [](ScreenBase&) {});
        EXPECT_EQ(open(ScreenId::ResultView), endcode::closed);
        EXPECT_EQ(driver.failures(),
                  QStringList{QStringLiteral("ResultView stayed open 700 ms after its step "
                                             "(watchdog) with nothing new shown; expected it "
                                             "to end, every step had run")});
    }
}

TEST_F(ScreenDriverTest, AScreenCoveredByTheNextOneIsNotIdle) {
    ScreenDriver driver(300, watchdogMilliseconds);
    // The step returns at once, leaving its screen to open the next one later: the covering
    // screen is the flow's progress.
    driver
        .expect(ScreenId::VelotrixView,
                [this](ScreenBase& menu) {
                    QTimer::singleShot(100, &menu, [this, &menu] {
                        open(ScreenId::ResultView);
                        menu.endScreen(endcode::left);
                    });
                })
        .expectWaiting(ScreenId::ResultView, [](ScreenBase& screen) {
            QTimer::singleShot(600, &screen, [&screen] { screen.endScreen(endcode::next); });
        });
    EXPECT_EQ(open(ScreenId::VelotrixView), endcode::left);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
}

} // namespace
} // namespace velotrix
