// The one window on the offscreen platform: every screen of the modal stack is a child widget
// of it, the top one covers the rest, the window's close request is the close chain, and the
// focus comes back into the top screen whenever screens end.
#include "shell/ScreenWindow.h"

#include "shell/ScreenBase.h"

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

} // namespace
} // namespace velotrix
