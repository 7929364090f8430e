// The kit of the input screens on the offscreen platform: the first field's focus, Next, Back
// and Exit with a screen's own end codes, the end after a screen it opened was closed by the
// system, and the rows placed again from a new client width.
#include "shell/InputScreen.h"

#include "shell/ScreenWindow.h"
#include "shell/SoftKeyBar.h"
#include "ui/FormRows.h"
#include "ui/InputField.h"
#include "ui/RevealToggle.h"
#include "ui/StaticText.h"
#include "ui/TitleBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace velotrix {
namespace {

namespace id {
enum : int { nameLabel = 1001, nameField, secretLabel, secretField, secretReveal };
} // namespace id

// Two inputs below a title stand-in: a name and a secret with its reveal switch. The secret
// comes first, so that its focus is the kit's and not the window's first control.
class TwoInputScreen : public InputScreen {
public:
    TwoInputScreen(const ScreenEnvironment& env, InputEndCodes codes)
        : InputScreen(ScreenId::ChangePasswordView, env, codes) {}

    using InputScreen::closedBySystem;
    using InputScreen::finish;
    using InputScreen::handleCommand;
    using InputScreen::noteNestedEnd;

    std::function<void()> onNext = [] {};
    int nextCalls = 0;
    // How often the kit asked for the first field to focus it.
    mutable int focusRequests = 0;
    TitleBar* title = nullptr;
    InputRows* rows = nullptr;

protected:
    void layoutInputs() override {
        title = createTitleBar(QStringLiteral("Two inputs"), UrlSpec{}, 0);
        rows = &addInputRows(*title);
        rows->add({.label = QStringLiteral("Name"),
                   .labelId = id::nameLabel,
                   .fieldId = id::nameField,
                   .maxLength = 10});
        rows->add({.label = QStringLiteral("Secret"),
                   .labelId = id::secretLabel,
                   .fieldId = id::secretField,
                   .digitsOnly = true,
                   .revealId = id::secretReveal});
        setSoftKeys(command::back, command::next);
    }
    void next() override {
        ++nextCalls;
        onNext();
    }
    QWidget* firstField() const override {
        ++focusRequests;
        return rows->rows()[1].field;
    }
};

template <typename Control>
Control* control(QWidget& screen, int controlId) {
    return screen.findChild<Control*>(QString::number(controlId));
}

class InputScreenTest : public testing::Test {
protected:
    // Runs screen modally; action runs once it is shown. Returns the end code.
    static int runWith(ScreenBase& screen, const std::function<void()>& action) {
        QTimer::singleShot(0, &screen, action);
        return screen.exec();
    }

    static bool hasFocus(QWidget* widget) {
        return widget != nullptr && QApplication::focusWidget() == widget;
    }

    // Focus goes to widgets only in the active window.
    static bool windowActive() {
        ScreenWindow& window = ScreenWindow::instance();
        // The offscreen platform does not activate a window again that it hid and shows anew.
        QApplication::setActiveWindow(&window);
        return QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; });
    }

    CustomCatalog catalogue;
    StyleCache styles{catalogue};
    QTemporaryDir dir;
    ScreenEnvironment env{catalogue, styles, AppDirectory(dir.path()), QSize(240, 320), nullptr};
};

TEST_F(InputScreenTest, TheFirstFieldTakesTheFocusOnceTheScreenIsUp) {
    TwoInputScreen screen(env, {.back = endcode::left});
    bool focused = false;
    const int code = runWith(screen, [&] {
        ASSERT_TRUE(windowActive());
        QWidget* secret = control<QWidget>(screen, id::secretField);
        focused = QTest::qWaitFor([&] { return hasFocus(secret); }, 5000);
        screen.handleCommand(command::back);
    });
    EXPECT_TRUE(focused);
    EXPECT_EQ(screen.focusRequests, 1);
    EXPECT_EQ(code, endcode::left);
}

// However the user acts first, the timer stays stopped: it never moves the focus afterwards.
TEST_F(InputScreenTest, ACommandOrAnEndBeforeTheDelayStopsTheFocus) {
    struct Case {
        const char* name;
        std::function<void(TwoInputScreen&)> act;
        int code;
    };
    const Case cases[] = {
        {"Next", [](TwoInputScreen& s) { s.handleCommand(command::next); }, endcode::left},
        {"Back", [](TwoInputScreen& s) { s.handleCommand(command::back); }, endcode::back},
        {"Exit", [](TwoInputScreen& s) { s.handleCommand(command::exit); }, endcode::exit},
        {"close request",
         [](TwoInputScreen& s) { QCoreApplication::postEvent(&s, new QCloseEvent); },
         endcode::closed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoInputScreen screen(env, {.back = endcode::back, .exit = endcode::exit});
        const int code = runWith(screen, [&] {
            c.act(screen);
            QTest::qWait(FirstFieldFocus::delayMilliseconds + 300);
            if (screen.isVisible()) {
                screen.finish(endcode::left);
            }
        });
        EXPECT_EQ(screen.focusRequests, 0);
        EXPECT_EQ(code, c.code);
    }
}

TEST_F(InputScreenTest, BackAndExitEndWithTheScreensOwnCodesAndNextIsTheScreens) {
    struct Case {
        const char* name;
        InputEndCodes codes;
        int commandId;
        std::optional<int> code; // none: the screen stays open
    };
    const Case cases[] = {
        {"activation Back",
         {.back = endcode::back, .exit = endcode::exit},
         command::back,
         endcode::back},
        {"activation Exit",
         {.back = endcode::back, .exit = endcode::exit},
         command::exit,
         endcode::exit},
        {"password Back", {.back = endcode::left}, command::back, endcode::left},
        {"password Exit not offered", {.back = endcode::left}, command::exit, std::nullopt},
        {"customize Back not offered", {.exit = endcode::exit}, command::back, std::nullopt},
        {"Next", {.back = endcode::back}, command::next, std::nullopt},
        {"a menu's command", {.back = endcode::back}, command::done, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoInputScreen screen(env, c.codes);
        bool open = false;
        const int code = runWith(screen, [&] {
            screen.handleCommand(c.commandId);
            open = screen.isVisible();
            if (open) {
                screen.finish(endcode::next);
            }
        });
        EXPECT_EQ(code, c.code.value_or(endcode::next));
        EXPECT_EQ(open, !c.code.has_value());
        EXPECT_EQ(screen.nextCalls, c.commandId == command::next ? 1 : 0);
    }
}

TEST_F(InputScreenTest, SoftKeysSendTheirCommandsToTheKit) {
    TwoInputScreen screen(env, {.back = endcode::back});
    const int code = runWith(screen, [&] {
        screen.softKeyBar()->press(1);
        screen.softKeyBar()->softKey(0)->click();
    });
    EXPECT_EQ(screen.softKeyBar()->commandAt(0), command::back);
    EXPECT_EQ(screen.softKeyBar()->commandAt(1), command::next);
    EXPECT_EQ(screen.nextCalls, 1);
    EXPECT_EQ(code, endcode::back);
}

// A message closed by the system is followed by the close request that ends this screen with
// 5: the screen's own end must not come first, nor a command after its end.
TEST_F(InputScreenTest, AfterASystemCloseOfAScreenItOpenedOnlyTheCloseRequestEndsIt) {
    TwoInputScreen screen(env, {.back = endcode::left});
    screen.onNext = [&] {
        EXPECT_FALSE(screen.noteNestedEnd(endcode::closed));
        screen.finish(endcode::left);
        screen.handleCommand(command::back);
        EXPECT_TRUE(screen.isVisible());
        QCoreApplication::postEvent(&screen, new QCloseEvent);
    };
    EXPECT_EQ(runWith(screen, [&] { screen.handleCommand(command::next); }), endcode::closed);
    EXPECT_TRUE(screen.closedBySystem());
}

TEST_F(InputScreenTest, AFinishedScreenTakesNoFurtherCommand) {
    TwoInputScreen screen(env, {.back = endcode::left, .exit = endcode::exit});
    const int code = runWith(screen, [&] {
        screen.finish(endcode::done);
        screen.handleCommand(command::exit);
        screen.handleCommand(command::next);
    });
    EXPECT_EQ(code, endcode::done);
    EXPECT_TRUE(screen.finished());
    EXPECT_EQ(screen.nextCalls, 0);
}

TEST_F(InputScreenTest, RowsArePlacedAgainFromANewWidthKeepingTextFocusAndReveal) {
    TwoInputScreen screen(env, {.back = endcode::left});
    screen.show();
    ASSERT_TRUE(windowActive());
    auto* name = control<InputField>(screen, id::nameField);
    auto* secret = control<InputField>(screen, id::secretField);
    auto* reveal = control<RevealToggle>(screen, id::secretReveal);
    auto* secretLabel = control<StaticText>(screen, id::secretLabel);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(secret, nullptr);
    ASSERT_NE(reveal, nullptr);
    ASSERT_NE(secretLabel, nullptr);
    QTest::keyClicks(name, QStringLiteral("Ann"));
    QTest::keyClicks(secret, QStringLiteral("4711"));
    reveal->setRevealed(true);
    secret->setFocus();
    const int smallFieldHeight = secret->height();

    // Twice the width: the fonts and the title bar grow with it.
    const int smallTitle = screen.title->height();
    screen.resizeClient(QSize(480, 640));
    ASSERT_GT(screen.title->height(), smallTitle);

    const std::vector<FormRow> rows =
        formRows(480, screen.title->height(), styles.height(StyleSlot::Label),
                 styles.height(StyleSlot::TextField), 2);
    const RevealPlaces split = revealPlaces(rows[1].field);
    EXPECT_EQ(control<QWidget>(screen, id::nameLabel)->geometry(), rows[0].label);
    EXPECT_EQ(name->geometry(), rows[0].field);
    EXPECT_EQ(secretLabel->geometry(), rows[1].label);
    EXPECT_EQ(secret->geometry(), split.field);
    EXPECT_EQ(reveal->geometry(), split.reveal);
    EXPECT_EQ(secret->backgroundBrush().size(), split.field.size()) << "its piece is cut anew";
    EXPECT_GT(secret->height(), smallFieldHeight);
    EXPECT_EQ(secret->font(), styles.font(StyleSlot::TextField));
    EXPECT_EQ(secretLabel->captionStyle().font, styles.font(StyleSlot::Label));
    EXPECT_EQ(screen.rows->bottom(), rows[1].field.bottom() + 1);

    EXPECT_EQ(name->text(), QStringLiteral("Ann"));
    EXPECT_EQ(secret->text(), QStringLiteral("4711"));
    EXPECT_TRUE(reveal->isRevealed());
    EXPECT_FALSE(secret->isMasked());
    EXPECT_TRUE(hasFocus(secret));
    EXPECT_EQ(name->maxLength(), 10);
    EXPECT_FALSE(secret->acceptsAnyCharacter());
    screen.done(0);
}

} // namespace
} // namespace velotrix
