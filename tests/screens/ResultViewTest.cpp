/*
 * Runs the real message screen and checks its keys, rows, colours and self-closing timer. Each
 * test fills content, queues a step with the driver and then calls show(), which blocks until the
 * screen ends and returns its end code. The step runs while the screen is open, so it must both
 * read the controls and end the screen, passing what it saw out through captured variables. Those
 * variables often start with the value that would fail, so that a step that never ran cannot pass.
 */
#include "screens/ResultView.h"

#include "ScreenDriver.h"
#include "shell/SoftKeyBar.h"
#include "ui/StaticText.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace velotrix {
namespace {

using test::ScreenDriver;

// The order of the members matters: styles refers to the catalogue, and env refers to both and to
// the directory, so each is built after what it uses.
class ResultViewTest : public testing::Test {
protected:
    ResultViewTest() { content.title = QStringLiteral("OTP"); }

    // Shows content under the driver's steps and returns the end code.
    int show() { return showMessage(env, content); }

    QTemporaryDir dir;
    CustomCatalog catalogue;
    StyleCache styles{catalogue};
    ScreenEnvironment env{catalogue, styles, AppDirectory(dir.path()), {240, 320}};
    MessageContent content;
    ScreenDriver driver;
};

TEST_F(ResultViewTest, EachSoftKeySetShowsItsKeysAndEndsWithItsCodes) {
    struct Case {
        SoftKeySet set;
        int index;
        TextKey caption;
        int endCode;
    };
    // The back and next pair appears twice, once for each of its keys. Its right key carries the
    // OK caption, yet ends with the code for next, 3.
    const Case cases[] = {
        {SoftKeySet::Back, 0, TextKey::CommonTextBack, 1},
        {SoftKeySet::Done, 0, TextKey::CommonTextDone, 2},
        {SoftKeySet::BackNext, 0, TextKey::CommonTextBack, 1},
        {SoftKeySet::BackNext, 1, TextKey::CommonTextOK, 3},
        {SoftKeySet::Exit, 0, TextKey::CommonTextExit, 4},
    };
    for (const Case& c : cases) {
        content.softKeys = c.set;
        QString caption;
        int keys = 0;
        driver.expect(ScreenId::ResultView, [&](ScreenBase& screen) {
            caption = screen.softKeyBar()->softKey(c.index)->text();
            // A right key without a command counts as absent, so only the pair gives 2.
            keys = screen.softKeyBar()->commandAt(1) == 0 ? 1 : 2;
            ScreenDriver::pressSoftKey(screen, c.index);
        });
        EXPECT_EQ(show(), c.endCode) << caption.toStdString();
        // The caption is filled by the step during show(), so it can be compared only after that
        // call.
        EXPECT_EQ(caption, catalogue.text(c.caption));
        EXPECT_EQ(keys, c.set == SoftKeySet::BackNext ? 2 : 1);
    }
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
}

TEST_F(ResultViewTest, ActionKeyAndEnterAreNextInEverySetAndEscapeDoesNothing) {
    for (const SoftKeySet set :
         {SoftKeySet::Back, SoftKeySet::Done, SoftKeySet::BackNext, SoftKeySet::Exit}) {
        // Four sets with two keys each make eight screens. Done or Exit alone offers no next key,
        // yet both action keys must still end the screen as next.
        for (const int actionKey : {Qt::Key_F5, Qt::Key_Return}) {
            content.softKeys = set;
            bool stayedOpen = false;
            driver.expect(ScreenId::ResultView, [&](ScreenBase& screen) {
                // Escape comes first, on the same screen: had it closed the screen, the visibility
                // check would fail and the action key would have nothing to end.
                ScreenDriver::pressKey(screen, Qt::Key_Escape);
                stayedOpen = screen.isVisible();
                ScreenDriver::pressKey(screen, actionKey);
            });
            EXPECT_EQ(show(), endcode::next) << actionKey;
            EXPECT_TRUE(stayedOpen);
        }
    }
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
}

TEST_F(ResultViewTest, RowsShowTheirTextsAndHostCodeRowsOnlyWhenAdded) {
    content.label = QStringLiteral("Your dynamic password is:");
    content.value = QStringLiteral("12345678");
    content.bottomText = QStringLiteral("Press next to go online");
    QStringList seen;
    bool hostRows = true;
    driver.expect(ScreenId::ResultView, [&](ScreenBase& screen) {
        for (const int id : {resultcontrol::label, resultcontrol::value, resultcontrol::bottom}) {
            seen.append(ScreenDriver::textOf(screen, id));
        }
        // The row must not exist at all without a host code; a hidden control would fail this
        // check.
        hostRows = ScreenDriver::control(screen, resultcontrol::hostCodeLabel) != nullptr;
        ScreenDriver::pressSoftKey(screen, 0);
    });
    show();
    EXPECT_EQ(seen, (QStringList{*content.label, *content.value, *content.bottomText}));
    EXPECT_FALSE(hostRows);

    // The content is reused with the host code added, so the second screen differs from the first
    // only in these two rows.
    content.hostCodeLabel = QStringLiteral("Server response:");
    content.hostCodeValue = QStringLiteral("4711");
    QRect valueRow;
    QRect hostValueRow;
    QString hostValue;
    driver.expect(ScreenId::ResultView, [&](ScreenBase& screen) {
        valueRow = ScreenDriver::control(screen, resultcontrol::value)->geometry();
        hostValueRow = ScreenDriver::control(screen, resultcontrol::hostCodeValue)->geometry();
        hostValue = ScreenDriver::textOf(screen, resultcontrol::hostCodeValue);
        ScreenDriver::pressSoftKey(screen, 0);
    });
    show();
    EXPECT_EQ(hostValue, QStringLiteral("4711"));
    // Strictly less, so the two rows do not share a single pixel line: bottom() is the last line
    // inside the upper row.
    EXPECT_LT(valueRow.bottom(), hostValueRow.top());
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
}

// Each row in its colour: the bottom row (control 1056) in the bottom message colour, though
// its font is the text message's.
TEST_F(ResultViewTest, EveryRowTakesTheColourOfItsRoleAndTheBottomRowTheBottomMessageColour) {
    const std::pair<const char*, Rgb> colours[] = {
        {"DefaultSectionTextMessage", makeRgb(10, 20, 30)},
        {"DefaultSectionOutputMessage", makeRgb(40, 50, 60)},
        {"DefaultSectionBottomMessage", makeRgb(200, 0, 100)},
    };
    // The styles object already exists when the catalogue is changed, so the new colours must
    // reach the screen from the catalogue when it is built.
    for (const auto& [key, colour] : colours) {
        catalogue.labelForKey(key)->color = colour;
    }
    content.label = QStringLiteral("label");
    content.value = QStringLiteral("value");
    content.hostCodeLabel = QStringLiteral("host label");
    content.hostCodeValue = QStringLiteral("host value");
    content.bottomText = QStringLiteral("bottom");
    struct Row {
        int controlId;
        Rgb colour;
        QColor shown;
        QFont font;
    };
    // Five rows share three colours: both labels take the text message colour and both values the
    // output message colour, leaving the third for the bottom row.
    std::vector<Row> rows{{resultcontrol::label, colours[0].second, {}, {}},
                          {resultcontrol::value, colours[1].second, {}, {}},
                          {resultcontrol::hostCodeLabel, colours[0].second, {}, {}},
                          {resultcontrol::hostCodeValue, colours[1].second, {}, {}},
                          {resultcontrol::bottom, colours[2].second, {}, {}}};
    driver.expect(ScreenId::ResultView, [&rows](ScreenBase& screen) {
        for (Row& row : rows) {
            const auto* text = ScreenDriver::control<StaticText>(screen, row.controlId);
            // A failed assertion leaves only this step, not the test, so the key below is not
            // pressed and the driver has to close the screen.
            ASSERT_NE(text, nullptr) << row.controlId;
            row.shown = text->captionStyle().color;
            row.font = text->captionStyle().font;
        }
        ScreenDriver::pressSoftKey(screen, 0);
    });
    show();
    for (const Row& row : rows) {
        EXPECT_EQ(row.shown, toQColor(row.colour)) << row.controlId;
    }
    // The bottom row takes its colour and its font from different roles, so both are checked.
    EXPECT_EQ(rows.back().font, styles.font(StyleSlot::TextMessage));
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
}

TEST_F(ResultViewTest, SelfClosingEndsAsBackAndNeverAtZeroSeconds) {
    content.softKeys = SoftKeySet::BackNext;
    content.selfClosing = true;
    content.displayMilliseconds = 50;
    // The step does nothing on purpose. A waiting step lets the screen stay open until its own
    // timer ends it, where an ordinary one could be reported as stuck.
    driver.expectWaiting(ScreenId::ResultView, [](ScreenBase&) {});
    EXPECT_EQ(show(), endcode::back);

    // Zero means no timer rather than an immediate close: self-closing is still switched on, but
    // the screen waits for a key.
    content.displayMilliseconds = 0;
    bool timerRuns = true;
    driver.expect(ScreenId::ResultView, [&](ScreenBase& screen) {
        timerRuns = static_cast<ResultView&>(screen).selfClosingActive();
        ScreenDriver::pressSoftKey(screen, 1);
    });
    EXPECT_EQ(show(), endcode::next);
    EXPECT_FALSE(timerRuns);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
}

TEST_F(ResultViewTest, NextStopsTheTimer) {
    content.softKeys = SoftKeySet::BackNext;
    content.selfClosing = true;
    // A minute is far longer than the step takes, so the timer cannot run out by itself before the
    // key is pressed.
    content.displayMilliseconds = 60000;
    bool runningBefore = false;
    bool runningAfter = true;
    driver.expect(ScreenId::ResultView, [&](ScreenBase& screen) {
        auto& view = static_cast<ResultView&>(screen);
        runningBefore = view.selfClosingActive();
        ScreenDriver::pressSoftKey(screen, 1);
        // Read within the same step, after the key has ended the screen but while the view object
        // still exists.
        runningAfter = view.selfClosingActive();
    });
    EXPECT_EQ(show(), endcode::next);
    EXPECT_TRUE(runningBefore);
    EXPECT_FALSE(runningAfter);
}

// The driver is told to expect another screen than the one show() opens. It must close the stray
// screen itself, or show() would never return, and the closed end code tells this from a key
// press.
TEST_F(ResultViewTest, DriverClosesAnUnexpectedScreenAndReportsIt) {
    driver.expect(ScreenId::EnterParametersView, [](ScreenBase&) {});
    EXPECT_EQ(show(), endcode::closed);
    EXPECT_EQ(driver.failures().size(), 2); // the unexpected screen, the step never reached
    ASSERT_EQ(driver.ended().size(), 1U);
    EXPECT_EQ(driver.ended()[0], (ScreenDriver::Ended{ScreenId::ResultView, endcode::closed}));
}

} // namespace
} // namespace velotrix
