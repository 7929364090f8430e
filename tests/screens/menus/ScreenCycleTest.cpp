// Opening and closing a screen again and again keeps nothing: after a thousand cycles of the
// applications menu (shown, painted, its selection moved and painted again, then left with
// Back) the heap holds no more than it did after the first hundred, give or take what the
// allocator keeps. The memory a cycle used to keep (a window icon made and set afresh for each
// screen, the menu pictures composed anew on every redraw) adds up to megabytes over the run.
#include "AppFixture.h"
#include "ScreenDriver.h"
#include "screens/menus/MenuScreens.h"
#include "screens/menus/VelotrixView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELOTRIX_OWN_ALLOCATOR 1
#endif

namespace velotrix {
namespace {

using test::AppFixture;
using test::ScreenDriver;

// Bytes of the heap in use (small blocks and mapped large ones).
long long heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

class ScreenCycleTest : public testing::Test {
protected:
    void SetUp() override {
#ifdef VELOTRIX_OWN_ALLOCATOR
        GTEST_SKIP() << "the sanitizer's allocator is not the one mallinfo2 reports on";
#endif
        ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();
    }

    // One open/close cycle of the applications menu, painted twice while open.
    void cycle() {
        ScreenDriver driver;
        driver.expect(ScreenId::VelotrixView, [](ScreenBase& menu) {
            menu.repaint();
            ScreenDriver::pressKey(menu, Qt::Key_Right);
            menu.repaint();
            ScreenDriver::pressSoftKey(menu, 0); // Back
        });
        {
            VelotrixView menu(fixture.app(), realMenuScreens(fixture.app()));
            menu.exec();
        }
        ASSERT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
        // The menu's replaced controls are deleted once control is back in an event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void cycles(int count) {
        for (int n = 0; n < count && !HasFatalFailure(); ++n) {
            cycle();
        }
    }

    // The heap once every timer the cycles started (focus timers, deferred deletes) has run:
    // how many are still pending depends on how fast the machine ran the cycles, not on what
    // they keep.
    static long long settledHeap() {
        QTest::qWait(settleMilliseconds);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return heapInUse();
    }
    static constexpr int settleMilliseconds = 700;

    AppFixture fixture{{.activatedToken = true}};
};

TEST_F(ScreenCycleTest, AThousandCyclesEndWithinAHundredKilobytesOfTheFirstHundred) {
    cycles(100);
    const long long afterHundred = settledHeap();
    cycles(900);
    const long long afterThousand = settledHeap();
    EXPECT_LT(afterThousand - afterHundred, 100 * 1024)
        << "after 100 cycles " << afterHundred << " bytes, after 1000 " << afterThousand;
}

} // namespace
} // namespace velotrix
