// The one window on the offscreen platform: every screen of the modal stack is a child widget
// of it, the top one covers the rest, the window's close request is the close chain, and the
// focus comes back into the top screen whenever screens end.
#include "shell/ScreenWindow.h"

#include "shell/ScreenBase.h"
#include "shell/SoftKeyBar.h"
#include "ui/Pictures.h"
#include "ui/ScreenPictures.h"
#include "ui/StaticText.h"
#include "ui/TitleBar.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace velotrix {
namespace {

// A screen with two fields, one above the other, that ends with a code its test chooses.
class FieldScreen : public ScreenBase {
public:
    using ScreenBase::ScreenBase;

    QLineEdit* upper = nullptr;
    QLineEdit* lower = nullptr;

protected:
    void layoutScreen() override {
        upper = new QLineEdit(client());
        upper->setGeometry(10, 10, 100, 24);
        lower = new QLineEdit(client());
        lower->setGeometry(10, 50, 100, 24);
        upper->show();
        lower->show();
    }
};

class ScreenWindowTest : public testing::Test {
protected:
    CustomCatalog catalogue;
    StyleCache styles{catalogue};
    QTemporaryDir dir;
    ScreenEnvironment env{catalogue, styles, AppDirectory(dir.path()), QSize(240, 320), nullptr};
};

std::vector<QWidget*> visibleTopLevels() {
    std::vector<QWidget*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) {
            shown.push_back(widget);
        }
    }
    return shown;
}

// Focus goes to widgets only in the active window.
bool windowActive() {
    ScreenWindow& window = ScreenWindow::instance();
    // The offscreen platform does not activate a window again that it hid and shows anew.
    QApplication::setActiveWindow(&window);
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; });
}

// Opens bottom, then middle over it, then top over that; step runs on top once it is shown.
// Returns the end codes, top first.
std::vector<int> runStack(ScreenBase& bottom, ScreenBase& middle, ScreenBase& top,
                          const std::function<void()>& step) {
    std::vector<int> codes;
    QTimer::singleShot(0, &bottom, [&] {
        QTimer::singleShot(0, &middle, [&] {
            QTimer::singleShot(0, &top, step);
            codes.push_back(top.exec());
        });
        codes.push_back(middle.exec());
    });
    codes.push_back(bottom.exec());
    return codes;
}

TEST_F(ScreenWindowTest, EveryOpenScreenIsDrawnInsideTheOneWindowAndItsCloseEndsThemAll) {
    ScreenWindow& window = ScreenWindow::instance();
    FieldScreen bottom(ScreenId::StartupView, env);
    FieldScreen middle(ScreenId::TabBarView, env, &bottom);
    FieldScreen top(ScreenId::ResultView, env, &middle);
    std::vector<QWidget*> topLevels;
    QWidget* atCentre = nullptr;
    const std::vector<int> codes = runStack(bottom, middle, top, [&] {
        topLevels = visibleTopLevels();
        atCentre = window.childAt(window.rect().center());
        window.close();
    });

    EXPECT_EQ(topLevels, std::vector<QWidget*>{&window});
    for (const ScreenBase* screen : {&bottom, &middle, &top}) {
        EXPECT_FALSE(screen->isWindow()) << screen->objectName().toStdString();
        EXPECT_EQ(screen->window(), &window);
    }
    EXPECT_EQ(window.windowTitle(), QStringLiteral("VELOTRIX V3.1"));
    EXPECT_EQ(window.size(), top.size());
    ASSERT_NE(atCentre, nullptr);
    EXPECT_TRUE(atCentre == &top || top.isAncestorOf(atCentre)) << "the top screen covers the rest";
    EXPECT_EQ(codes, (std::vector<int>{endcode::closed, endcode::closed, endcode::closed}));
    EXPECT_TRUE(ScreenBase::openScreens().empty());
}

TEST_F(ScreenWindowTest, TheFocusComesBackIntoTheTopScreenWhenScreensEnd) {
    struct Case {
        const char* name;
        bool middleEndsWithTop; // Done on a code screen ends two screens at once
    };
    for (const Case c : {Case{"one screen ends", false}, Case{"two screens end", true}}) {
        FieldScreen bottom(ScreenId::StartupView, env);
        FieldScreen middle(ScreenId::TabBarView, env, &bottom);
        FieldScreen top(ScreenId::ResultView, env, &middle);
        QWidget* focusedAfter = nullptr;
        QWidget* expected = nullptr;
        QTimer::singleShot(0, &bottom, [&] {
            ASSERT_TRUE(windowActive());
            bottom.lower->setFocus();
            QTimer::singleShot(0, &middle, [&] {
                middle.lower->setFocus();
                QTimer::singleShot(0, &top, [&] {
                    top.upper->setFocus();
                    top.endScreen(endcode::done);
                });
                if (top.exec() == endcode::done && c.middleEndsWithTop) {
                    middle.endScreen(endcode::done);
                    return;
                }
                focusedAfter = QApplication::focusWidget();
                expected = middle.lower;
                middle.endScreen(endcode::back);
            });
            middle.exec();
            if (c.middleEndsWithTop) {
                focusedAfter = QApplication::focusWidget();
                expected = bottom.lower;
            }
            bottom.endScreen(endcode::back);
        });
        bottom.exec();
        EXPECT_EQ(focusedAfter, expected) << c.name;
        EXPECT_NE(expected, nullptr) << c.name;
    }
}

TEST_F(ScreenWindowTest, TabAndShiftTabStayWithinTheTopScreen) {
    FieldScreen bottom(ScreenId::StartupView, env);
    FieldScreen top(ScreenId::ResultView, env, &bottom);
    std::vector<QWidget*> visited;
    QTimer::singleShot(0, &bottom, [&] {
        QTimer::singleShot(0, &top, [&] {
            ASSERT_TRUE(windowActive());
            top.upper->setFocus();
            for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Backtab}) {
                QTest::keyClick(QApplication::focusWidget(), key);
                visited.push_back(QApplication::focusWidget());
            }
            top.endScreen(endcode::back);
        });
        top.exec();
        bottom.endScreen(endcode::back);
    });
    bottom.exec();
    EXPECT_EQ(visited, (std::vector<QWidget*>{top.lower, top.upper, top.lower, top.upper}));
}

// A screen with a title row, a static text over its own piece of background and two soft
// keys, that counts its layouts.
class CountingScreen : public ScreenBase {
public:
    using ScreenBase::ScreenBase;

    int layouts = 0;
    int relayouts = 0;
    StaticText* text = nullptr;

protected:
    void layoutScreen() override {
        ++layouts;
        createTitleBar(QStringLiteral("Title"), UrlSpec{}, 182);
        text = new StaticText(QStringLiteral("Text"), textRect(), client(), 1057);
        addControlBrush(1057);
        createSoftKeyBar(2);
        addCommand(command::back, 0);
        addCommand(command::next, 1);
    }
    void relayoutScreen() override {
        ++relayouts;
        text->setGeometry(textRect());
    }

private:
    QRect textRect() const {
        return {0, titleBar()->height(), environment().clientSize.width() / 2, 20};
    }
};

class ResizedWindowTest : public testing::Test {
protected:
    CustomCatalog catalogue;
    StyleCache styles{catalogue};
    QTemporaryDir dir;
    ScreenEnvironment env{catalogue, styles, AppDirectory(dir.path()), QSize(240, 320)};
};

bool laidOut(QSize windowSize) {
    ScreenWindow& window = ScreenWindow::instance();
    return QTest::qWaitFor([&] { return window.size() == windowSize && !window.relayoutPending(); },
                           5000);
}

// The window takes any size from the smallest client area the program accepts with its
// soft-key bar up; every open screen, covered or not, then fills it: its client area is what
// the bar for the new width leaves, the bar lies along the bottom edge, and the background,
// the title row and the pieces of background are made for the new size.
TEST_F(ResizedWindowTest, EveryOpenScreenFillsTheResizedWindow) {
    ScreenWindow& window = ScreenWindow::instance();
    CountingScreen bottom(ScreenId::StartupView, env);
    CountingScreen middle(ScreenId::TabBarView, env, &bottom);
    CountingScreen top(ScreenId::ResultView, env, &middle);
    const QSize resized(400, 500);
    const QSize client(400, 460); // the bar of a 400-pixel-wide screen is 40 high
    bool settled = false;
    QImage shown;
    runStack(bottom, middle, top, [&] {
        EXPECT_EQ(window.minimumSize(), QSize(120, 120 + 24));
        EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX))
            << "the window is not of a fixed size";
        window.resize(resized);
        settled = laidOut(resized);
        shown = window.grab().toImage();
        window.close();
    });

    ASSERT_TRUE(settled);
    const QImage background = buildScreenBackground(env.directory, {}, client, env.pictures)
                                  .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(background.isNull());
    for (CountingScreen* screen : {&bottom, &middle, &top}) {
        SCOPED_TRACE(screen->objectName().toStdString());
        EXPECT_EQ(screen->layouts, 1);
        EXPECT_EQ(screen->relayouts, 1);
        EXPECT_EQ(screen->environment().clientSize, client);
        EXPECT_EQ(screen->geometry(), QRect(QPoint(), resized));
        EXPECT_EQ(screen->client()->geometry(), QRect(QPoint(), client));
        EXPECT_EQ(screen->softKeyBar()->geometry(), QRect(0, 460, 400, 40));
        // The 20-pixel title font of a 240-pixel-wide screen is 33 pixels high at 400.
        EXPECT_EQ(screen->titleBar()->size(), QSize(400, 33 + 6));
        EXPECT_EQ(screen->titleBar()->picture().size(), QSize(400, 39));
        EXPECT_EQ(screen->text->geometry(), QRect(0, 39, 200, 20));
        EXPECT_EQ(screen->text->background(),
                  buildControlBackground(background, QRect(0, 39, 200, 20)));
        EXPECT_EQ(screen->environment().styles.width(), 400);
    }
    // Not one pixel of the window is left to the platform: the client area shows the
    // background made for its size wherever no control lies, down to the bar.
    ASSERT_EQ(shown.size(), resized);
    const QImage clientPixels = shown.copy(0, 0, 400, 460).convertToFormat(QImage::Format_RGB32);
    for (const QPoint p : {QPoint(399, 459), QPoint(0, 459), QPoint(399, 60), QPoint(250, 40)}) {
        EXPECT_EQ(clientPixels.pixel(p), background.pixel(p)) << p.x() << "," << p.y();
    }
}

// A drag sends many resize events; the screens are laid out once for all of them, at the last
// size, and until then already cover the whole window.
TEST_F(ResizedWindowTest, TheResizeEventsOfOnePassMakeOneLayout) {
    ScreenWindow& window = ScreenWindow::instance();
    CountingScreen screen(ScreenId::StartupView, env);
    screen.show();
    ASSERT_TRUE(laidOut(QSize(240, 344)));
    for (const QSize size : {QSize(300, 400), QSize(320, 420), QSize(360, 480)}) {
        window.resize(size);
        QCoreApplication::sendPostedEvents(&window, QEvent::Resize);
    }
    EXPECT_TRUE(window.relayoutPending());
    EXPECT_EQ(screen.relayouts, 0);
    EXPECT_EQ(screen.geometry(), window.rect()) << "covered before it is laid out";
    ASSERT_TRUE(laidOut(QSize(360, 480)));
    EXPECT_EQ(screen.relayouts, 1);
    EXPECT_EQ(screen.environment().clientSize, QSize(360, 444));
    screen.hide();
}

// A screen opened over the others after the user resized the window is laid out at once for
// the window's size, not for the one its opener asked for; the first screen of a stack gives
// the window its own size.
TEST_F(ResizedWindowTest, AScreenOpenedOverResizedOnesTakesTheWindowsSize) {
    ScreenWindow& window = ScreenWindow::instance();
    CountingScreen bottom(ScreenId::StartupView, env);
    bottom.show();
    ASSERT_TRUE(laidOut(QSize(240, 344)));
    window.resize(500, 300);
    ASSERT_TRUE(laidOut(QSize(500, 300)));
    {
        CountingScreen over(ScreenId::ResultView, env, &bottom);
        over.show();
        EXPECT_EQ(over.environment().clientSize, QSize(500, 250));
        EXPECT_EQ(over.layouts, 1);
        EXPECT_EQ(over.relayouts, 0) << "laid out once, at the window's size";
        EXPECT_EQ(over.geometry(), window.rect());
    }
    bottom.hide();
}

} // namespace
} // namespace velotrix
