// Tab and Shift+Tab on real screens, on the offscreen platform through the real modal stack:
// the controls they reach, in reading order, and the focus frame of the one that has the focus.
#include "AppFixture.h"
#include "ScreenDriver.h"
#include "screens/activation/ActivationChoice.h"
#include "screens/activation/OfflineActivationForm.h"
#include "screens/activation/OfflineActivationView.h"
#include "screens/activation/SelectActivationView.h"
#include "screens/menus/IconMenuItem.h"
#include "screens/menus/IconMenuView.h"
#include "screens/menus/MenuItems.h"
#include "screens/menus/VelotrixView.h"
#include "screens/online/SelectSynchronizeTimeView.h"
#include "screens/online/SynchronizeTimeChoice.h"
#include "ui/ControlIdentity.h"
#include "ui/FocusFrame.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace velotrix {
namespace {

using test::AppFixture;
using test::AppSetup;
using test::ScreenDriver;

// Focus goes to widgets only in the active window, which the offscreen platform does not
// activate again once it has been hidden.
bool windowActive(ScreenBase& screen) {
    QWidget* window = screen.window();
    QApplication::setActiveWindow(window);
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// The identifier of the control with the focus; -1 for none or a widget without one.
int focusedId() {
    const QWidget* focused = QApplication::focusWidget();
    return focused == nullptr ? -1 : controlIdOf(*focused);
}

// Whether the focused control shows its focus frame (and no other control of screen does).
bool onlyTheFocusedShowsItsFrame(ScreenBase& screen) {
    const QWidget* focused = QApplication::focusWidget();
    bool focusedShows = false;
    for (const FocusFrame* frame : screen.findChildren<FocusFrame*>()) {
        const bool mine = frame->parentWidget() == focused;
        if (frame->isVisible() != mine) {
            return false;
        }
        focusedShows = focusedShows || mine;
    }
    return focusedShows;
}

// The focused control's identifier now and after each of presses Tab (or Shift+Tab) presses.
std::vector<int> walk(ScreenBase& screen, int presses, bool forward = true) {
    std::vector<int> ids{focusedId()};
    for (int i = 0; i < presses; ++i) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr ? target : &screen,
                        forward ? Qt::Key_Tab : Qt::Key_Backtab,
                        forward ? Qt::NoModifier : Qt::ShiftModifier);
        EXPECT_TRUE(onlyTheFocusedShowsItsFrame(screen)) << "after press " << i + 1;
        ids.push_back(focusedId());
    }
    return ids;
}

class TabOrderTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString(); }
    void TearDown() override {
        EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
        EXPECT_TRUE(driver.allStepsRun());
    }

    Application& app() { return fixture.app(); }

    AppFixture fixture{AppSetup{.activatedToken = true}};
    ScreenDriver driver;
};

TEST_F(TabOrderTest, AnInputScreenGoesDownItsFieldsWithTheRevealSwitchAfterThePassword) {
    using namespace offlinecontrol;
    driver.expect(ScreenId::OfflineActivationView, [](ScreenBase& screen) {
        ASSERT_TRUE(windowActive(screen));
        // The stored token carries its serial number: the rows are the code and the password.
        ASSERT_EQ(ScreenDriver::control(screen, serialField), nullptr);
        EXPECT_EQ(focusedId(), code1Field) << "the first field has the focus";
        EXPECT_TRUE(onlyTheFocusedShowsItsFrame(screen));
        EXPECT_EQ(walk(screen, 3),
                  (std::vector<int>{code1Field, passwordField, passwordReveal, code1Field}));
        EXPECT_EQ(walk(screen, 3, false),
                  (std::vector<int>{code1Field, passwordReveal, passwordField, code1Field}));
        // The soft keys are F1 and F2, never a stop.
        ScreenDriver::closeAll();
    });
    OfflineActivationView view(app());
    view.exec();
}

TEST_F(TabOrderTest, AChoiceIsOneStopThatTheArrowKeysMoveWithTheSelection) {
    using namespace activationcontrol;
    driver.expect(ScreenId::SelectActivationView, [](ScreenBase& screen) {
        ASSERT_TRUE(windowActive(screen));
        EXPECT_EQ(focusedId(), automatic);
        EXPECT_EQ(walk(screen, 2), (std::vector<int>{automatic, automatic, automatic}));
        ScreenDriver::pressKey(screen, Qt::Key_Down);
        EXPECT_EQ(focusedId(), manual) << "the focus moves with the selection";
        EXPECT_TRUE(onlyTheFocusedShowsItsFrame(screen));
        EXPECT_EQ(walk(screen, 1, false), (std::vector<int>{manual, manual}));
        ScreenDriver::pressKey(screen, Qt::Key_Up);
        EXPECT_EQ(focusedId(), automatic);
        ScreenDriver::closeAll();
    });
    SelectActivationView view(app());
    view.exec();
}

TEST_F(TabOrderTest, AMenuGoesThroughItsIconsRowByRowAndSelectsWhatTheFocusReaches) {
    driver.expect(ScreenId::VelotrixView, [](ScreenBase& screen) {
        ASSERT_TRUE(windowActive(screen));
        auto& menu = *qobject_cast<IconMenuView*>(&screen);
        std::vector<int> commands;
        for (const MenuItem& item : menu.items()) {
            commands.push_back(item.command);
        }
        ASSERT_GE(commands.size(), 4U) << "two rows";
        ScreenDriver::pressKey(screen, Qt::Key_Right);
        EXPECT_EQ(focusedId(), commands[1]) << "the arrow keys move the focus too";
        ScreenDriver::pressKey(screen, Qt::Key_Left);

        std::vector<int> expected = commands;
        expected.push_back(commands.front());
        EXPECT_EQ(walk(screen, static_cast<int>(commands.size())), expected);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(focusedId(), commands.back()) << "Shift+Tab wraps to the last icon";
        EXPECT_EQ(menu.selectedPosition(), static_cast<int>(commands.size()) - 1)
            << "the selection follows the focus";
        ScreenDriver::closeAll();
    });
    VelotrixView view(app());
    view.exec();
}

TEST_F(TabOrderTest, ADateFieldIsOneStopWhateverSectionIsBeingEdited) {
    driver.expect(ScreenId::SelectSynchronizeTimeView, [](ScreenBase& screen) {
        ASSERT_TRUE(windowActive(screen));
        auto& view = *qobject_cast<SelectSynchronizeTimeView*>(&screen);
        ScreenDriver::pressKey(screen, Qt::Key_Down);
        ASSERT_EQ(view.mode(), SyncMode::Manual);
        ScreenDriver::pressKey(screen, Qt::Key_F5);
        EXPECT_EQ(focusedId(), synccontrol::dateField);
        // Into the date's last section (the day), which Tab leaves all the same.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        EXPECT_EQ(walk(screen, 2), (std::vector<int>{synccontrol::dateField, synccontrol::timeField,
                                                     synccontrol::dateField}));
        EXPECT_EQ(walk(screen, 2, false),
                  (std::vector<int>{synccontrol::dateField, synccontrol::timeField,
                                    synccontrol::dateField}));
        ScreenDriver::closeAll();
    });
    SelectSynchronizeTimeView view(app());
    view.exec();
}

} // namespace
} // namespace velotrix
