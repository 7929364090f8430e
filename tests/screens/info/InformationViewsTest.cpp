// The news list and the provider information on the offscreen platform, driven through the
// real modal stack; links go to the recording link opener.
#include "AppFixture.h"
#include "ScreenDriver.h"
#include "screens/ResultView.h"
#include "screens/info/ProviderInfoView.h"
#include "screens/info/ProviderInformation.h"
#include "screens/info/SelectOnlineNewsView.h"
#include "shell/SoftKeyBar.h"
#include "ui/ChoiceEntry.h"
#include "ui/TitleBar.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>
#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace velotrix {
namespace {

using test::AppFixture;
using test::ScreenDriver;
using Ended = ScreenDriver::Ended;

// Runs the news list and provider information screens through their exec calls and checks what
// they show, how they end and which links they ask to open. Each test first changes the fixture's
// document, then queues one handler per expected screen on a ScreenDriver, in the order the
// screens open, and only then calls exec. The handlers run while exec is still active: they press
// keys, check controls and note texts in locals captured by reference. A confirmation or failure
// message opened from the list runs nested, so the list's handler continues once that message has
// ended. After exec the tests compare the noted texts, the driver's records and the links
// requested.
UrlSpec web(const char* path) {
    return {
        QStringLiteral("https"), QStringLiteral("news.example"), 0, QString::fromLatin1(path), {}};
}

// GoogleTest builds a new object of this class for each test, so the document changes, queued
// screens and recorded links start afresh every time.
class InformationViewsTest : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against an
    // application that did not start.
    void SetUp() override { ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString(); }

    Application& app() { return fixture.app(); }
    // Only the news entries given are configured.
    void configureNews(const std::vector<int>& numbers) {
        // Clears every entry first, so that an entry set by the loaded profile cannot add a row to
        // the list.
        for (UrlSpec& url : app().document().onlineNewsUrls) {
            url = {};
        }
        // Entry numbers count from 1 while the array counts from 0: entry 4 goes to index 3. A
        // number of 0 would index far outside the array. Entry 4 is a telephone entry with no host
        // or path; the others are web addresses, and 3 takes the last branch, "/latest".
        for (const int number : numbers) {
            app().document().onlineNewsUrls[static_cast<std::size_t>(number - 1)] =
                number == 4 ? UrlSpec{QStringLiteral("phone"), {}, 0, {}, QStringLiteral("0800123")}
                            : web(number == 1   ? "/atm"
                                  : number == 2 ? "/offers"
                                                : "/latest");
        }
    }
    // Takes the same 1-based numbers as configureNews, from 1 to 4; newsLabel(3) reads keys[2].
    QString newsLabel(int number) {
        const std::array<LabelKey, 4> keys = {LabelKey::SelectOnlineNewsViewLabelNews1Menu,
                                              LabelKey::SelectOnlineNewsViewLabelNews2Menu,
                                              LabelKey::SelectOnlineNewsViewLabelNews3Menu,
                                              LabelKey::SelectOnlineNewsViewLabelNews4Menu};
        return app().catalogue().label(keys[static_cast<std::size_t>(number - 1)]).text;
    }
    // Call it after exec, when the handlers have run. It covers the member driver only; tests that
    // make a driver of their own check that one themselves.
    void expectClean() {
        EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    }

    // Declared before the driver, so the application exists before the driver is built and is
    // destroyed after it.
    AppFixture fixture;
    ScreenDriver driver;
};

// Also false when the screen has no row for the command, so an EXPECT_FALSE on it does not show
// that the row exists.
bool selected(ScreenBase& screen, int command) {
    auto* row = ScreenDriver::control<ChoiceEntry>(screen, command);
    return row != nullptr && row->isDrawnSelected();
}

TEST_F(InformationViewsTest, NewsListOffersEntriesOneTwoAndFourAndOpensTheConfirmedOne) {
    configureNews({1, 2, 4});
    QStringList confirmed;
    // Builds a handler that checks the confirmation and answers it with the given soft key. The
    // key is captured by value because the parameter is gone once confirm returns; the other
    // captures refer to locals that outlive exec.
    auto confirm = [&](int softKey) {
        return [&, softKey](ScreenBase& message) {
            confirmed.append(ScreenDriver::textOf(message, resultcontrol::label));
            EXPECT_EQ(ScreenDriver::textOf(message, titleBarControlId),
                      app().catalogue().label(LabelKey::VelotrixAboutViewLabelOnlineNewsMenu).text);
            EXPECT_EQ(ScreenDriver::textOf(message, resultcontrol::bottom),
                      app().catalogue().text(TextKey::ResultViewTextOnlineNews));
            ScreenDriver::pressSoftKey(message, softKey);
        };
    };
    driver.expect(ScreenId::SelectOnlineNewsView, [&](ScreenBase& screen) {
        EXPECT_EQ(ScreenDriver::textOf(screen, 1060), newsLabel(1));
        EXPECT_EQ(ScreenDriver::textOf(screen, 1061), newsLabel(2));
        // Entry 3 is not configured and gets no row, but the ids do not close up: a row's id is
        // 1059 plus its entry number, so entry 4 stays at 1063.
        EXPECT_EQ(ScreenDriver::control(screen, 1062), nullptr);
        EXPECT_EQ(ScreenDriver::textOf(screen, 1063), newsLabel(4));
        EXPECT_EQ(
            ScreenDriver::textOf(screen, newsCaptionControlId),
            app().catalogue().label(LabelKey::SelectOnlineNewsViewLabelSelectSectionTitle).text);
        EXPECT_TRUE(selected(screen, 1060));
        // Up on the first row must stay there and not wrap round to the last.
        ScreenDriver::pressKey(screen, Qt::Key_Up);
        EXPECT_TRUE(selected(screen, 1060));
        // Two presses are enough to go from 1060 over 1061 to 1063, as 1062 is absent. The third
        // checks that the selection stops at the end; with wrapping it would be back on 1060.
        for (int press = 0; press < 3; ++press) {
            ScreenDriver::pressKey(screen, Qt::Key_Down);
        }
        EXPECT_TRUE(selected(screen, 1063));
        EXPECT_FALSE(selected(screen, 1061));
        ScreenDriver::pressKey(screen, Qt::Key_F5); // entry 4, confirmed with Next
        // A tap opens its entry; Back on the confirmation keeps the list with it selected.
        QTest::mouseClick(ScreenDriver::control(screen, 1061), Qt::LeftButton);
        // Reached only after the confirmation for entry 2 has ended, so this checks the selection
        // that remains after Back.
        EXPECT_TRUE(selected(screen, 1061));
        EXPECT_FALSE(selected(screen, 1063));
        ScreenDriver::pressSoftKey(screen, 0);
    });
    // The order must match the list handler above: the key press opens entry 4 first and Next
    // accepts it, then the tap opens entry 2 and soft key 0 declines it.
    driver.expect(ScreenId::ResultView, confirm(1));
    driver.expect(ScreenId::ResultView, confirm(0));
    SelectOnlineNewsView view(app());
    EXPECT_EQ(view.exec(), endcode::left);
    expectClean();
    // Both entries asked for confirmation, but only the accepted one reached the link opener. The
    // telephone entry is requested as its bare number.
    EXPECT_EQ(confirmed, (QStringList{newsLabel(4), newsLabel(2)}));
    EXPECT_EQ(fixture.linkOpener().requested, QStringList{QStringLiteral("0800123")});
}

TEST_F(InformationViewsTest, SingleNewsEntryIsConfirmedAtOnceWithoutTheList) {
    configureNews({3});
    // With one entry the list has no soft keys and its handler presses nothing, yet the
    // confirmation must follow by itself.
    driver.expect(ScreenId::SelectOnlineNewsView,
                  [](ScreenBase& screen) { EXPECT_EQ(screen.softKeyBar(), nullptr); });
    driver.expect(ScreenId::ResultView, [&](ScreenBase& message) {
        EXPECT_EQ(ScreenDriver::textOf(message, resultcontrol::label), newsLabel(3));
        ScreenDriver::pressKey(message, Qt::Key_F5);
    });
    SelectOnlineNewsView view(app());
    EXPECT_EQ(view.exec(), endcode::left);
    expectClean();
    // The confirmation runs inside the list and so ends first. The driver records 0 for the list,
    // although exec returns endcode::left.
    EXPECT_EQ(driver.ended(), (std::vector<Ended>{{ScreenId::ResultView, endcode::next},
                                                  {ScreenId::SelectOnlineNewsView, 0}}));
    // The entry is configured with port 0; the address requested carries 443, the https default.
    EXPECT_EQ(fixture.linkOpener().requested,
              QStringList{QStringLiteral("https://news.example:443/latest")});
}

// A telephone entry's confirmation shows the number it would call; an entry that cannot be
// opened says so with its address, and the list stays.
TEST_F(InformationViewsTest, WhatCannotBeOpenedIsShownWithItsAddressOrNumber) {
    configureNews({3, 4});
    // Index 3 is entry 4. The commas and the # are there to check that the number is shown and
    // passed on unchanged.
    app().document().onlineNewsUrls[3].phone = QStringLiteral("+41443334455,,12#");
    // Set before exec, so that both attempts to open a link fail; the opener still records what it
    // was asked for.
    fixture.linkOpener().handlerAvailable = false;
    const QString notOpened = app().catalogue().text(TextKey::ResultViewTextErrorLinkNotOpened);
    QStringList values;
    QStringList failures;
    // Accepts the confirmation with soft key 1, which leads to the attempt to open the link and so
    // to the failure message.
    const auto confirm = [&](ScreenBase& message) {
        values.append(ScreenDriver::textOf(message, resultcontrol::value));
        ScreenDriver::pressSoftKey(message, 1);
    };
    const auto failure = [&](ScreenBase& message) {
        failures.append(ScreenDriver::textOf(message, resultcontrol::label));
        EXPECT_EQ(ScreenDriver::textOf(message, titleBarControlId),
                  app().catalogue().label(LabelKey::VelotrixAboutViewLabelOnlineNewsMenu).text);
        // The failure message offers Back on soft key 0, and pressing it returns to the list.
        EXPECT_EQ(message.softKeyBar()->commandAt(0), command::back);
        ScreenDriver::pressSoftKey(message, 0);
    };
    driver.expect(ScreenId::SelectOnlineNewsView, [](ScreenBase& screen) {
        // The telephone row is clicked first, so its number comes first in all the lists compared
        // below. Each click returns after its confirmation and failure message have both ended.
        QTest::mouseClick(ScreenDriver::control(screen, 1063), Qt::LeftButton);
        QTest::mouseClick(ScreenDriver::control(screen, 1062), Qt::LeftButton);
        EXPECT_TRUE(screen.isVisible());
        ScreenDriver::pressSoftKey(screen, 0);
    });
    // One confirm and failure pair for each click, in click order.
    driver.expect(ScreenId::ResultView, confirm);
    driver.expect(ScreenId::ResultView, failure);
    driver.expect(ScreenId::ResultView, confirm);
    driver.expect(ScreenId::ResultView, failure);
    SelectOnlineNewsView view(app());
    EXPECT_EQ(view.exec(), endcode::left);
    expectClean();
    // The confirmation shows a value for the telephone entry only; for the web entry the field is
    // empty, and its address first appears in the failure message.
    EXPECT_EQ(values, (QStringList{QStringLiteral("+41443334455,,12#"), QString()}));
    EXPECT_EQ(failures,
              (QStringList{notOpened + QStringLiteral("\n+41443334455,,12#"),
                           notOpened + QStringLiteral("\nhttps://news.example:443/latest")}));
    EXPECT_EQ(
        fixture.linkOpener().requestedLinks,
        (QList<LinkAddress>{{LinkKind::Telephone, QStringLiteral("+41443334455,,12#")},
                            {LinkKind::Web, QStringLiteral("https://news.example:443/latest")}}));
}

TEST_F(InformationViewsTest, ProviderInformationShowsItsLinesAndEveryKeyClosesIt) {
    // These three keys close the screen; Escape, pressed first in the handler, must leave it open.
    // Each pass uses its own driver and view, so a failure in one key's run is not carried into
    // the next.
    for (const int key : {Qt::Key_F1, Qt::Key_F5, Qt::Key_Return}) {
        ScreenDriver run;
        QString shown;
        run.expect(ScreenId::ProviderInfoView, [&](ScreenBase& screen) {
            shown = ScreenDriver::textOf(screen, providerTextControlId);
            EXPECT_EQ(screen.softKeyBar()->commandAt(0), command::done);
            ScreenDriver::pressKey(screen, Qt::Key_Escape);
            EXPECT_TRUE(screen.isVisible());
            ScreenDriver::pressKey(screen, key);
        });
        ProviderInfoView view(app());
        EXPECT_EQ(view.exec(), endcode::left) << key;
        EXPECT_TRUE(run.failures().isEmpty()) << run.failures().join(u'\n').toStdString();

        const CustomCatalog& catalogue = app().catalogue();
        // The contact text may span several lines, so it is not compared by index: the first and
        // last lines are checked, then that the contact text stands directly before the build
        // line.
        const QStringList lines = shown.split(u'\n');
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.front(), catalogue.text(TextKey::ProviderInfoViewTextProductTitle));
        EXPECT_EQ(lines.back(), QStringLiteral("Build 3.1.0"));
        EXPECT_TRUE(shown.contains(catalogue.text(TextKey::ProviderInfoViewTextContact) +
                                   QStringLiteral("\nBuild")));
    }
}

TEST_F(InformationViewsTest, ProviderInformationScrollsOnlyWhenTheTextIsTallerThanTheScreen) {
    struct Case {
        const char* name;
        int contactLines;
        bool scrolls;
    };
    // One contact line must fit the screen and 80 must not. The name is printed with a failure to
    // tell which case it came from.
    for (const Case& c : {Case{"short", 1, false}, Case{"long", 80, true}}) {
        QStringList contact;
        for (int line = 0; line < c.contactLines; ++line) {
            contact.append(QStringLiteral("line %1").arg(line));
        }
        *app().document().catalog.textForKey("ProviderInfoViewTextContact") = contact.join(u'\n');
        ScreenDriver run;
        run.expect(ScreenId::ProviderInfoView, [&](ScreenBase& screen) {
            QWidget* area = ScreenDriver::control(screen, providerTextControlId);
            ASSERT_NE(area, nullptr);
            EXPECT_EQ(screen.scrolling().scrolls(), c.scrolls) << c.name;
            // A text that fits has no scroll bar at all: the pointer is null, not a hidden bar.
            EXPECT_EQ(screen.scrollBar() != nullptr, c.scrolls) << c.name;
            // The area reaches the bottom edge at least; the range ends 6 pixels below it.
            EXPECT_GE(area->geometry().bottom() + 1, screen.client()->height()) << c.name;
            if (c.scrolls) {
                // QRect::bottom() is the last row inside the rectangle, hence the + 1: an area
                // from 0 with height 1000 has bottom() 999, its edge at 1000 and a range of 1006.
                EXPECT_EQ(screen.scrolling().range(), area->geometry().bottom() + 1 + 6) << c.name;
            }
            ScreenDriver::pressSoftKey(screen, 0);
        });
        ProviderInfoView view(app());
        EXPECT_EQ(view.exec(), endcode::left);
        EXPECT_TRUE(run.failures().isEmpty()) << run.failures().join(u'\n').toStdString();
    }
}

// Drags the bar's box with the mouse from where it is to the bar's bottom end and lets go.
void dragBoxToTheBottom(QScrollBar& bar) {
    // The style needs the bar's current values to work out where the box is. They are copied by
    // hand because QScrollBar::initStyleOption is protected.
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    const QRect box = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                  QStyle::SC_ScrollBarSlider, &bar);
    // This returns from the helper only; the calling handler goes on and its position checks then
    // fail as well.
    ASSERT_FALSE(box.isEmpty());
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, box.center());
    // Moves in steps of 10 pixels and on to 40 below the bar, so the box is pushed against its end
    // stop. From a centre at 30 on a bar 200 high, y runs 30, 40 and so on up to 240.
    for (int y = box.center().y(); y <= bar.height() + 40; y += 10) {
        QTest::mouseMove(&bar, QPoint(box.center().x(), y));
    }
    // The loop can stop up to 9 pixels short of its limit, so the release names the final point
    // exactly.
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier,
                        QPoint(box.center().x(), bar.height() + 40));
}

// The box dragged to the end of the bar leaves the text in the window: the text area still
// reaches down to the bottom edge, and the bar's box shows where the content is, also after
// the wheel and the context menu's Top.
TEST_F(InformationViewsTest, ProviderInformationDraggedToTheEndStillShowsItsText) {
    QStringList contact;
    for (int line = 0; line < 80; ++line) {
        contact.append(QStringLiteral("line %1").arg(line));
    }
    *app().document().catalog.textForKey("ProviderInfoViewTextContact") = contact.join(u'\n');
    driver.expect(ScreenId::ProviderInfoView, [](ScreenBase& screen) {
        QWidget* area = ScreenDriver::control(screen, providerTextControlId);
        QScrollBar* bar = screen.scrollBar();
        ASSERT_NE(area, nullptr);
        ASSERT_NE(bar, nullptr);
        const VerticalScroll& scroll = screen.scrolling();
        // With a range of 500 and a page of 200, the bar's last position is 301.
        EXPECT_EQ(bar->maximum(), scroll.range() - scroll.page() + 1);
        EXPECT_EQ(bar->pageStep(), scroll.page());
        // Taken before any scrolling, as the base for the checks below: the area must sit at this
        // value minus the scroll position, so a top of 4 at position 300 means y is -296.
        const int areaTop = area->y();

        dragBoxToTheBottom(*bar);
        EXPECT_EQ(scroll.position(), bar->maximum());
        EXPECT_EQ(bar->sliderPosition(), scroll.position());
        EXPECT_EQ(area->y(), areaTop - scroll.position());
        // Together with the next check this means the text area covers the full height of the
        // window, with no empty strip above or below it.
        EXPECT_LE(area->geometry().top(), 0);
        EXPECT_GE(area->geometry().bottom() + 1, screen.client()->height());

        // The wheel over the bar and the context menu's Top move the content with the box.
        const int end = scroll.position();
        // An angle delta of 120 is one wheel notch, and a positive one scrolls up. sendEvent
        // delivers it before returning, so the checks can follow at once.
        QWheelEvent notchUp(QPointF(2, 50), bar->mapToGlobal(QPointF(2, 50)), QPoint(),
                            QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &notchUp);
        // Only the direction is checked, not how far one notch moves the content.
        EXPECT_LT(scroll.position(), end);
        EXPECT_EQ(bar->sliderPosition(), scroll.position());
        EXPECT_EQ(area->y(), areaTop - scroll.position());
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        EXPECT_EQ(scroll.position(), 0);
        EXPECT_EQ(area->y(), areaTop);
        ScreenDriver::pressSoftKey(screen, 0);
    });
    ProviderInfoView view(app());
    EXPECT_EQ(view.exec(), endcode::left);
    expectClean();
}

} // namespace
} // namespace velotrix
