// Resizing the window on the offscreen platform: every screen, laid out at one size and then
// resized, must be placed exactly as the same screen built fresh at the new size (every named
// control's place, visibility, font, background piece and picture, and the pixels of the whole
// screen), and must keep what the user did on it: typed text, cursor, selection, focus and
// scroll position.
#include "AppFixture.h"
#include "screens/ResultView.h"
#include "screens/activation/OfflineActivationView.h"
#include "screens/activation/SelectActivationView.h"
#include "screens/customize/CustomizeView.h"
#include "screens/info/ProviderInfoView.h"
#include "screens/info/ProviderInformation.h"
#include "screens/info/SelectOnlineNewsView.h"
#include "screens/menus/IconMenuItem.h"
#include "screens/menus/TabBarView.h"
#include "screens/menus/VelotrixAboutView.h"
#include "screens/menus/VelotrixSettingsView.h"
#include "screens/menus/VelotrixView.h"
#include "screens/online/OnlineActivationView.h"
#include "screens/online/SelectSynchronizeTimeView.h"
#include "screens/startup/EulaView.h"
#include "screens/token/ChangePasswordView.h"
#include "screens/token/EnterParametersView.h"
#include "screens/token/VelotrixInfoView.h"
#include "shell/ScreenRules.h"
#include "shell/ScreenWindow.h"
#include "shell/SoftKeyBar.h"
#include "ui/InputField.h"
#include "ui/MultiLineInputField.h"
#include "ui/StaticText.h"
#include "ui/TimeField.h"
#include "ui/TitleBar.h"

#include <QApplication>
#include <QFontInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace velotrix {
namespace {

using test::AppFixture;

// Resizes the window as a user would and waits for its layout pass.
void resizeWindow(QSize windowSize) {
    ScreenWindow& window = ScreenWindow::instance();
    window.resize(windowSize);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window.size() == windowSize && !window.relayoutPending(); }, 5000));
}

// What a control shows where: compared between a resized and a fresh screen.
struct Placed {
    QRect geometry;
    bool visible = false;
    int fontPixels = 0;
    QImage picture; // a static text's background piece, a menu icon's picture
    QString text;

    bool operator==(const Placed&) const = default;
};

std::string describe(const Placed& placed) {
    std::ostringstream out;
    const QRect& g = placed.geometry;
    out << g.x() << "," << g.y() << " " << g.width() << "x" << g.height()
        << (placed.visible ? " visible" : " hidden") << " font " << placed.fontPixels << " picture "
        << placed.picture.width() << "x" << placed.picture.height() << " \""
        << placed.text.toStdString() << "\"";
    return out.str();
}

// Every named widget of the screen (control identifiers, the client area, the soft keys), by
// its name and order.
std::map<std::string, Placed> placedControls(ScreenBase& screen) {
    std::map<std::string, Placed> placed;
    std::map<QString, int> seen;
    for (QWidget* widget : screen.findChildren<QWidget*>()) {
        // Qt's own parts of a hidden widget are placed only once it is shown.
        if (widget->objectName().isEmpty() ||
            widget->objectName().startsWith(QLatin1String("qt_"))) {
            continue;
        }
        const int order = seen[widget->objectName()]++;
        Placed entry{widget->geometry(),
                     widget->isVisibleTo(&screen),
                     QFontInfo(widget->font()).pixelSize(),
                     {},
                     {}};
        if (auto* text = qobject_cast<StaticText*>(widget)) {
            entry.fontPixels = QFontInfo(text->captionStyle().font).pixelSize();
            entry.picture = text->background();
            entry.text = text->text();
        } else if (auto* icon = qobject_cast<IconMenuItem*>(widget)) {
            entry.picture = icon->picture();
        } else if (auto* field = qobject_cast<InputField*>(widget)) {
            entry.picture = field->backgroundBrush();
            entry.text = field->text();
        } else if (auto* time = qobject_cast<TimeField*>(widget)) {
            // Its text is the clock when the screen was made, which is no part of the layout.
            entry.picture = time->backgroundBrush();
        }
        placed[widget->objectName().toStdString() + "#" + std::to_string(order)] = entry;
    }
    return placed;
}

// The resized screen against the fresh one, control by control, then pixel by pixel.
void expectPlacedAlike(ScreenBase& resized, ScreenBase& fresh) {
    EXPECT_EQ(resized.environment().clientSize, fresh.environment().clientSize);
    EXPECT_EQ(resized.geometry(), fresh.geometry());
    EXPECT_EQ(resized.backgroundBitmap(), fresh.backgroundBitmap());
    EXPECT_EQ(resized.scrolling().range(), fresh.scrolling().range());
    EXPECT_EQ(resized.scrolling().page(), fresh.scrolling().page());
    const auto was = placedControls(resized);
    const auto now = placedControls(fresh);
    for (const auto& [name, placed] : now) {
        const auto found = was.find(name);
        if (found == was.end()) {
            ADD_FAILURE() << name << " is missing from the resized screen";
        } else if (!(found->second == placed)) {
            ADD_FAILURE() << name << ": resized " << describe(found->second) << ", fresh "
                          << describe(placed);
        }
    }
    EXPECT_EQ(was.size(), now.size());
    // Neither shows a focused control, so that only the layout can make a difference.
    if (QWidget* focused = QApplication::focusWidget()) {
        focused->clearFocus();
    }
    EXPECT_TRUE(resized.grab().toImage() == fresh.grab().toImage())
        << "the resized screen does not look like the fresh one";
}

using ScreenFactory = std::function<std::unique_ptr<ScreenBase>(Application&)>;

struct RelayoutCase {
    const char* name;
    ScreenFactory make;
};

MessageContent codeMessage(const CustomCatalog& catalogue) {
    MessageContent content;
    content.title = catalogue.text(TextKey::VelotrixTitle);
    content.image = catalogue.image(ImageKey::VelotrixViewImageOTP);
    content.fallbackPicture = catalogue.builtinPicture(ImageKey::VelotrixViewImageOTP);
    content.label = QStringLiteral("Your one-time password");
    content.value = QStringLiteral("12345678");
    content.hostCodeLabel = QStringLiteral("Host code");
    content.hostCodeValue = QStringLiteral("4711");
    content.bottomText = QStringLiteral("Copied to the clipboard");
    content.softKeys = SoftKeySet::Done;
    return content;
}

template <typename View>
ScreenFactory made() {
    return [](Application& app) { return std::make_unique<View>(app); };
}

const RelayoutCase relayoutCases[] = {
    {"HomeScreen", made<TabBarView>()},
    {"ApplicationsMenu", made<VelotrixView>()},
    {"SettingsMenu", made<VelotrixSettingsView>()},
    {"InfoMenu", made<VelotrixAboutView>()},
    {"MessageWithHostCode",
     [](Application& app) {
         return std::make_unique<ResultView>(app.screenEnvironment(), codeMessage(app.catalogue()));
     }},
    {"Agreement", made<EulaView>()},
    {"Customize", made<CustomizeView>()},
    {"ActivationChoice", made<SelectActivationView>()},
    {"TimeSynchronisation", made<SelectSynchronizeTimeView>()},
    {"NewsList", made<SelectOnlineNewsView>()},
    {"ProviderInformation", made<ProviderInfoView>()},
    {"TokenInformation", made<VelotrixInfoView>()},
    // The input screens place their rows through their own kit; the window's part is the same.
    {"OfflineActivation", made<OfflineActivationView>()},
    {"OnlineActivation", made<OnlineActivationView>()},
    {"ChangePassword", made<ChangePasswordView>()},
    {"Signature",
     [](Application& app) {
         return std::make_unique<EnterParametersView>(app, EnterMode::Signature);
     }},
};

class ScreenRelayoutTest : public testing::TestWithParam<RelayoutCase> {
protected:
    void SetUp() override { ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString(); }

    AppFixture fixture{{.activatedToken = true}};
};

// From 480 x 640 to a narrower and to a wider-than-high window: each time the resized screen
// is placed as a fresh one of the new size, with fonts, background and pieces made for it.
TEST_P(ScreenRelayoutTest, AResizedScreenIsPlacedAsAFreshOneOfTheNewSize) {
    for (const QSize client : {QSize(300, 420), QSize(700, 380)}) {
        SCOPED_TRACE(std::to_string(client.width()) + "x" + std::to_string(client.height()));
        std::unique_ptr<ScreenBase> resized = GetParam().make(fixture.app());
        resized->show();
        ASSERT_EQ(resized->environment().clientSize, defaultClientSize);
        const int titleAtFirst = resized->titleBar() != nullptr ? resized->titleBar()->height() : 0;

        resizeWindow(screenSizeFor(client));
        ASSERT_EQ(resized->environment().clientSize, client);
        if (resized->titleBar() != nullptr) {
            EXPECT_NE(resized->titleBar()->height(), titleAtFirst) << "the title font scales";
        }

        // Shown over the resized one, a new screen takes the window's size.
        std::unique_ptr<ScreenBase> fresh = GetParam().make(fixture.app());
        fresh->show();
        ASSERT_EQ(fresh->environment().clientSize, client);
        expectPlacedAlike(*resized, *fresh);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, ScreenRelayoutTest, testing::ValuesIn(relayoutCases),
                         [](const testing::TestParamInfo<RelayoutCase>& param) {
                             return std::string(param.param.name);
                         });

// A drag passes through many sizes: the backgrounds of the sizes left behind are not kept.
TEST(ScreenRelayoutMemoryTest, ADragKeepsNoBackgroundOfTheSizesItLeft) {
    AppFixture fixture{{.activatedToken = true}};
    ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();
    Application& app = fixture.app();
    VelotrixView menu(app);
    menu.show();
    const QImage first = menu.backgroundBitmap();
    ASSERT_FALSE(first.isNull());
    for (int step = 1; step <= 20; ++step) {
        resizeWindow(screenSizeFor(QSize(480 - 5 * step, 640 - 5 * step)));
    }
    const ScreenEnvironment& env = app.screenEnvironment();
    const UrlSpec file = env.catalogue.image(ImageKey::DefaultBackground);
    EXPECT_EQ(app.pictures().background(env.directory, file, QSize(380, 540), env.pictures),
              menu.backgroundBitmap())
        << "the size in use is shared";
    EXPECT_EQ(
        app.pictures().background(env.directory, file, QSize(380, 540), env.pictures).cacheKey(),
        menu.backgroundBitmap().cacheKey());
    EXPECT_NE(
        app.pictures().background(env.directory, file, defaultClientSize, env.pictures).cacheKey(),
        first.cacheKey())
        << "the first size's background was made anew: it had been let go";
}

class KeptStateTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString(); }

    AppFixture fixture{{.activatedToken = true}};
};

TEST_F(KeptStateTest, TypedAddressCursorSelectionAndFocusStay) {
    CustomizeView view(fixture.app());
    view.show();
    auto* address = view.findChild<InputField*>(QString::number(customizecontrol::address));
    ASSERT_NE(address, nullptr);
    QApplication::setActiveWindow(&ScreenWindow::instance());
    address->setFocus();
    address->setText(QStringLiteral("https://profiles.example/velotrix.xml"));
    address->setSelection(8, 8);

    resizeWindow(screenSizeFor(QSize(320, 400)));
    EXPECT_EQ(address->text(), QStringLiteral("https://profiles.example/velotrix.xml"));
    EXPECT_EQ(address->selectionStart(), 8);
    EXPECT_EQ(address->selectedText(), QStringLiteral("profiles"));
    EXPECT_TRUE(address->hasFocus());
    EXPECT_EQ(address->width(), 320 - 6) << "the field follows the width";
}

TEST_F(KeptStateTest, TheAgreementKeepsItsCursorAndTheLineItShows) {
    QByteArray longText;
    for (int line = 0; line < 200; ++line) {
        longText += "Clause " + QByteArray::number(line) + " of the agreement.\r\n";
    }
    ASSERT_TRUE(fixture.writeFile(QStringLiteral("eula.txt"), longText));
    EulaView view(fixture.app());
    view.show();
    auto* box = view.findChild<MultiLineInputField*>(QString::number(eulacontrol::text));
    ASSERT_NE(box, nullptr);
    QApplication::setActiveWindow(&ScreenWindow::instance());
    box->setFocus();
    QTextCursor cursor = box->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::StartOfLine, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
    ASSERT_GT(box->verticalScrollBar()->value(), 0);
    const QString selected = box->textCursor().selectedText();

    resizeWindow(screenSizeFor(QSize(360, 700)));
    EXPECT_EQ(box->textCursor().selectedText(), selected);
    EXPECT_TRUE(box->hasFocus());
    EXPECT_GT(box->verticalScrollBar()->value(), 0) << "still near the end, not at the top";
    EXPECT_TRUE(box->cursorRect().intersects(box->viewport()->rect()))
        << "the selected line stays in view";
}

TEST_F(KeptStateTest, TheMenuSelectionAndItsFrameStay) {
    VelotrixSettingsView resized(fixture.app());
    resized.show();
    QTest::keyClick(&resized, Qt::Key_Right);
    ASSERT_EQ(resized.selectedPosition(), 1);

    resizeWindow(screenSizeFor(QSize(360, 520)));
    EXPECT_EQ(resized.selectedPosition(), 1);
    auto* label = resized.findChild<StaticText*>(QString::number(menuBottomLabelId));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), resized.items()[1].label);

    VelotrixSettingsView fresh(fixture.app());
    fresh.show();
    QTest::keyClick(&fresh, Qt::Key_Right);
    expectPlacedAlike(resized, fresh);
}

TEST_F(KeptStateTest, TheManualTimeEntryAndItsValuesStay) {
    SelectSynchronizeTimeView view(fixture.app());
    view.show();
    QTest::keyClick(&view, Qt::Key_Down);
    ASSERT_EQ(view.mode(), SyncMode::Manual);
    QTest::keyClick(&view, Qt::Key_F5); // Next: the manual entry
    auto* date = view.findChild<TimeField*>(QString::number(synccontrol::dateField));
    ASSERT_NE(date, nullptr);
    ASSERT_TRUE(date->isVisibleTo(&view));
    date->setDate(QDate(2031, 2, 3));

    resizeWindow(screenSizeFor(QSize(300, 380)));
    EXPECT_TRUE(date->isVisibleTo(&view));
    EXPECT_EQ(date->date(), QDate(2031, 2, 3));
    EXPECT_EQ(date->width(), 300);
    auto* automatic = view.findChild<QWidget*>(QString::number(synccontrol::automatic));
    ASSERT_NE(automatic, nullptr);
    EXPECT_FALSE(automatic->isVisibleTo(&view)) << "the choice stays hidden";
}

// Scrolled to the end of a long text, the screen stays at the end of the new, longer range.
TEST_F(KeptStateTest, TheScrollPositionKeepsItsShareOfTheRange) {
    ProviderInfoView view(fixture.app());
    view.show();
    resizeWindow(screenSizeFor(QSize(480, 150)));
    ASSERT_TRUE(view.scrolling().scrolls()) << "the provider text is longer than 150 pixels";
    const int furthest = view.scrolling().maximumPosition();
    view.scrollBy(ScrollRequest::BoxReleased, furthest);
    ASSERT_EQ(view.scrolling().position(), furthest);
    auto* text = view.findChild<StaticText*>(QString::number(providerTextControlId));
    ASSERT_NE(text, nullptr);

    // Wider, the fonts grow with the width; lower, less of the text is in view.
    resizeWindow(screenSizeFor(QSize(600, 130)));
    ASSERT_TRUE(view.scrolling().scrolls());
    EXPECT_GT(view.scrolling().maximumPosition(), furthest);
    EXPECT_EQ(view.scrolling().position(), view.scrolling().maximumPosition());
    EXPECT_EQ(text->y(), view.titleBar()->height() - view.scrolling().position())
        << "the text is scrolled by the position";
    EXPECT_EQ(view.scrollBar()->value(), view.scrolling().position());
    EXPECT_EQ(view.scrollBar()->geometry().right(), 599) << "the bar sits at the new right edge";
    EXPECT_EQ(view.scrollBar()->height(), 130);
}

} // namespace
} // namespace velotrix
