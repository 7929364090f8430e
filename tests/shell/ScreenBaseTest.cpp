/*
 * Drives ScreenBase through live Qt widgets and compares what it reports with fixed numbers: end
 * codes, soft keys, background images, control colours and scroll positions. A fixture supplies
 * the catalogue, styles, temporary application directory and picture source, bundled in a
 * ScreenEnvironment that is ready before a screen is constructed. Tests that need an end code run
 * the screen's modal loop and act from a zero timer inside it. The others show the screen, or use
 * it unshown, and query it directly. Catalogue texts, colours and files are changed before the
 * screen that should pick them up is made.
 */
#include "shell/ScreenBase.h"

#include "shell/SoftKeyBar.h"
#include "ui/StaticText.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace velotrix {
namespace {

// A screen with Back on the left and Next on the right that ends with the message screen's
// codes for them.
class SoftKeyScreen : public ScreenBase {
public:
    using ScreenBase::ScreenBase;

protected:
    void layoutScreen() override {
        // The bar is told its number of places first, because its keys appear only once the
        // command for the last place, here 1, has been added.
        createSoftKeyBar(2);
        addCommand(command::back, 0);
        addCommand(command::next, 1);
    }
    void handleCommand(int commandId) override {
        if (commandId == command::back) {
            endScreen(endcode::back);
        } else if (commandId == command::next) {
            endScreen(endcode::next);
        }
    }
};

// A 2 x 1 stand-in background: blue left, green right; no other pictures.
QImage twoPixelPictures(int number, QSize /*pixelSize*/ = {}) {
    // Other numbers give a null image, so a test that relies on this source sees a picture only
    // where it asks for 181.
    if (number != 181) {
        return {};
    }
    // RGB32 pixels read back with full alpha, just as qRgb() makes them, so tests can compare
    // colours for equality.
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0, 0, 255));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    return image;
}

// Member order matters: styles is built from catalogue, so catalogue comes first, and env is
// declared last so that it is destroyed before the objects it was made from.
class ScreenBaseTest : public testing::Test {
protected:
    // The body runs after the default member initialisers, so setSize() finds dir, styles and
    // pictures already made.
    ScreenBaseTest() { setSize({240, 320}); }

    // Replaces the whole environment and destroys the previous one, so call it before constructing
    // a screen from *env.
    void setSize(QSize size) {
        env = std::make_unique<ScreenEnvironment>(
            ScreenEnvironment{catalogue, styles, AppDirectory(dir.path()), size, pictures});
    }

    // Runs screen modally; action runs once it is shown. Returns the end code.
    static int runWith(ScreenBase& screen, const std::function<void()>& action) {
        // The timer is armed before exec() because exec() blocks; it fires in the loop that exec()
        // runs. The action must lead to the end of the screen, or exec() does not return.
        QTimer::singleShot(0, &screen, action);
        return screen.exec();
    }

    CustomCatalog catalogue;
    StyleCache styles{catalogue};
    QTemporaryDir dir;
    PictureSource pictures = twoPixelPictures;
    std::unique_ptr<ScreenEnvironment> env;
};

// Each way of pressing must give the code of the command behind it: Back in place 0 ends with 1,
// Next in place 1 with 3. F5 and both Enter keys act as the right key. The codes are written as
// plain numbers, so a changed value of an endcode constant fails here.
TEST_F(ScreenBaseTest, SoftKeysAndTheirKeysEndTheScreenWithTheCommandsCode) {
    struct Case {
        const char* name;
        std::function<void(SoftKeyScreen&)> press;
        int code;
    };
    const Case cases[] = {
        {"tap left", [](SoftKeyScreen& s) { s.softKeyBar()->softKey(0)->click(); }, 1},
        {"tap right",
         [](SoftKeyScreen& s) { QTest::mouseClick(s.softKeyBar()->softKey(1), Qt::LeftButton); },
         3},
        {"F1", [](SoftKeyScreen& s) { QTest::keyClick(&s, Qt::Key_F1); }, 1},
        {"F2", [](SoftKeyScreen& s) { QTest::keyClick(&s, Qt::Key_F2); }, 3},
        {"action key", [](SoftKeyScreen& s) { QTest::keyClick(&s, Qt::Key_F5); }, 3},
        // The desktop's Enter is the action key.
        {"Enter", [](SoftKeyScreen& s) { QTest::keyClick(&s, Qt::Key_Return); }, 3},
        {"keypad Enter",
         [](SoftKeyScreen& s) { QTest::keyClick(&s, Qt::Key_Enter, Qt::KeypadModifier); }, 3},
    };
    for (const Case& c : cases) {
        // A new screen for each case, since the press ends the one it is sent to.
        SoftKeyScreen screen(ScreenId::ResultView, *env);
        EXPECT_EQ(runWith(screen, [&] { c.press(screen); }), c.code) << c.name;
    }
}

TEST_F(ScreenBaseTest, EscapeLeavesTheScreenOpen) {
    SoftKeyScreen screen(ScreenId::ResultView, *env);
    bool openAfterKeys = false;
    const int code = runWith(screen, [&] {
        QTest::keyClick(&screen, Qt::Key_Escape);
        // The check waits for another turn of the loop. Had Escape ended the screen, exec() would
        // return with the flag still false; otherwise the press on place 0 ends it with Back's
        // code.
        QTimer::singleShot(0, &screen, [&] {
            openAfterKeys = screen.isVisible();
            screen.softKeyBar()->press(0);
        });
    });
    EXPECT_TRUE(openAfterKeys);
    EXPECT_EQ(code, endcode::back);
}

TEST_F(ScreenBaseTest, SoftKeyCaptionsComeFromTheCatalogue) {
    *catalogue.textForKey("CommonTextBack") = QStringLiteral("Retour");
    *catalogue.textForKey("CommonTextOK") = QStringLiteral("Suivant");
    // Made after the texts were changed, so the keys must show the new ones. Next takes its
    // caption from CommonTextOK, not from a text of its own.
    SoftKeyScreen screen(ScreenId::ResultView, *env);
    screen.show();
    EXPECT_EQ(screen.objectName(), QStringLiteral("ResultView"));
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("VELOTRIX V3.1"));
    ASSERT_NE(screen.softKeyBar()->softKey(1), nullptr);
    EXPECT_EQ(screen.softKeyBar()->softKey(0)->text(), QStringLiteral("Retour"));
    EXPECT_EQ(screen.softKeyBar()->softKey(1)->text(), QStringLiteral("Suivant"));
    EXPECT_LT(screen.softKeyBar()->softKey(0)->x(), screen.softKeyBar()->softKey(1)->x());
    screen.done(0);
}

// Pixels of the key's top-left corner that differ from their mirror image in its top-right
// corner: the frame is symmetric and the caption sits in the middle.
int inkInTopLeftCorner(QPushButton& key) {
    // Grabbing renders the key as it is painted, including anything drawn besides its text().
    const QImage shown = key.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    // The scan leaves out the outer rows and columns and stays in the upper half and left fifth,
    // away from the caption. For a key of 240 x 40 it covers x 4 to 47 and y 3 to 19, and compares
    // x = 4 with x = 235.
    for (int y = 3; y < shown.height() / 2; ++y) {
        for (int x = 4; x < shown.width() / 5; ++x) {
            if (shown.pixel(x, y) != shown.pixel(shown.width() - 1 - x, y)) {
                ++differing;
            }
        }
    }
    return differing;
}

// text() must remain the plain catalogue caption, so the name of the desktop key can only be found
// in the pixels: more than 10 in the top-left corner have to differ from their mirror image.
TEST_F(ScreenBaseTest, SoftKeysShowTheirDesktopKeyBesideTheCataloguesCaption) {
    setSize({480, 640});
    SoftKeyScreen screen(ScreenId::ResultView, *env);
    screen.show();
    for (const int index : {0, 1}) {
        QPushButton* key = screen.softKeyBar()->softKey(index);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->text(),
                  catalogue.text(index == 0 ? TextKey::CommonTextBack : TextKey::CommonTextOK));
        EXPECT_GT(inkInTopLeftCorner(*key), 10) << "F" << index + 1;
    }
    screen.done(0);
}

// With three places, the unknown 9999 leaves no gap: exit, added for place 1, becomes key 0, and
// done, added for place 2, becomes key 1. Before place 2 is filled there is no key at all.
TEST_F(ScreenBaseTest, KeysAppearWithTheLastCommandAndUnknownCommandsAddNothing) {
    ScreenBase screen(ScreenId::VelotrixView, *env);
    screen.createSoftKeyBar(3);
    screen.addCommand(9999, 0);
    screen.addCommand(command::exit, 1);
    EXPECT_EQ(screen.softKeyBar()->softKey(0), nullptr);
    screen.addCommand(command::done, 2);
    EXPECT_EQ(screen.softKeyBar()->commandAt(0), command::exit);
    EXPECT_EQ(screen.softKeyBar()->commandAt(1), command::done);
    EXPECT_EQ(screen.softKeyBar()->softKey(0)->text(), QStringLiteral("Exit"));
}

TEST_F(ScreenBaseTest, ACloseRequestEndsEveryOpenScreenFromTheTopDownWith5) {
    SoftKeyScreen bottom(ScreenId::StartupView, *env);
    SoftKeyScreen middle(ScreenId::TabBarView, *env, &bottom);
    SoftKeyScreen top(ScreenId::ResultView, *env, &middle);
    std::vector<std::pair<std::string, int>> ended;
    std::vector<std::string> openWhenClosed;
    const auto record = [&](ScreenBase& screen, int code) {
        // Called with the result of exec(), so an entry is added only when that screen's loop has
        // returned; the order of entries is the order in which the screens ended.
        ended.emplace_back(screen.objectName().toStdString(), code);
    };
    // Each timer belongs to the screen whose loop will run it, and the next exec() is called from
    // inside it. The three loops are therefore nested, and the innermost must return before the
    // outer ones can.
    QTimer::singleShot(0, &bottom, [&] {
        QTimer::singleShot(0, &middle, [&] {
            QTimer::singleShot(0, &top, [&] {
                // The stack is copied before the close, since it is empty once the loops have
                // returned. It lists the bottom screen first.
                for (const ScreenBase* screen : ScreenBase::openScreens()) {
                    openWhenClosed.push_back(screen->objectName().toStdString());
                }
                top.close();
            });
            record(top, top.exec());
        });
        record(middle, middle.exec());
    });
    record(bottom, bottom.exec());

    const std::vector<std::string> stack{"StartupView", "TabBarView", "ResultView"};
    EXPECT_EQ(openWhenClosed, stack);
    const std::vector<std::pair<std::string, int>> expected{
        {"ResultView", 5}, {"TabBarView", 5}, {"StartupView", 5}};
    EXPECT_EQ(ended, expected);
    EXPECT_TRUE(ScreenBase::openScreens().empty());
}

TEST_F(ScreenBaseTest, WithoutCustomBackgroundPicture181IsStretchedOnceOverTheClientArea) {
    setSize({300, 100}); // wider than high
    ScreenBase screen(ScreenId::VelotrixView, *env);
    screen.show();
    const QImage& bitmap = screen.backgroundBitmap();
    ASSERT_EQ(bitmap.size(), QSize(300, 100));
    // The two source pixels become a blue left and a green right half. The samples at x = 10 and x
    // = 290 lie far from the middle, where scaling could blend the colours.
    EXPECT_EQ(bitmap.pixel(10, 50), qRgb(0, 0, 255));
    EXPECT_EQ(bitmap.pixel(290, 50), qRgb(0, 255, 0));
    // A QImage's cache key changes when its contents are replaced, so an equal key after hiding
    // and showing proves that the bitmap was kept, not built again with the same look.
    const qint64 built = bitmap.cacheKey();
    screen.hide();
    screen.show();
    EXPECT_EQ(screen.backgroundBitmap().cacheKey(), built);
    screen.releaseScreen();
    EXPECT_TRUE(screen.backgroundBitmap().isNull());
}

TEST_F(ScreenBaseTest, TheCustomizedBackgroundFileWinsOverPicture181) {
    // The catalogue's /img/ path is looked up as images/back.png below the application directory,
    // which is where the test puts the file.
    catalogue.imageForKey("DefaultBackground")->path = QStringLiteral("/img/back.png");
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("images")));
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    ASSERT_TRUE(red.save(dir.filePath(QStringLiteral("images/back.png"))));
    ScreenBase screen(ScreenId::VelotrixView, *env);
    screen.show();
    ASSERT_EQ(screen.backgroundBitmap().size(), QSize(240, 320));
    // The file is only 4 x 4, so red near the bottom of the 240 x 320 area shows that it was
    // stretched over it; picture 181 has no red.
    EXPECT_EQ(screen.backgroundBitmap().pixel(120, 300), qRgb(255, 0, 0));
}

// The stand-in background and a 16 x 16 window icon in one colour.
QImage backgroundAndIcon(int number, QSize /*pixelSize*/) {
    // Only the icon is answered here; 181 and the null image for other numbers come from
    // twoPixelPictures().
    if (number == 177) {
        QImage icon(16, 16, QImage::Format_ARGB32);
        icon.fill(qRgb(200, 10, 10));
        return icon;
    }
    return twoPixelPictures(number);
}

// Screens of one application share one background of their size and the application's one
// window icon. The background file is read again only after a reset (a new customization
// installs its files under the same names).
TEST_F(ScreenBaseTest, ScreensShareTheBackgroundAndTheApplicationsWindowIcon) {
    catalogue.imageForKey("DefaultBackground")->path = QStringLiteral("/img/back.png");
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("images")));
    // Overwrites the same file name each time, so only the contents change and a cache that goes
    // by the path cannot notice.
    const auto installBackground = [this](QRgb colour) {
        QImage file(4, 4, QImage::Format_RGB32);
        file.fill(colour);
        return file.save(dir.filePath(QStringLiteral("images/back.png")));
    };
    ASSERT_TRUE(installBackground(qRgb(255, 0, 0)));
    // Passing its address in the environment is what makes the screens share. It is declared
    // before them and so outlives them.
    ScreenPictures shared;
    const ScreenEnvironment sharing{catalogue,         styles, AppDirectory(dir.path()), {240, 320},
                                    backgroundAndIcon, &shared};

    ScreenBase first(ScreenId::VelotrixView, sharing);
    first.show();
    const qint64 icon = QGuiApplication::windowIcon().cacheKey();
    EXPECT_EQ(QGuiApplication::windowIcon().pixmap(16, 16).toImage().pixel(8, 8),
              qRgb(200, 10, 10));
    EXPECT_EQ(first.windowIcon().cacheKey(), icon);
    ScreenBase second(ScreenId::ResultView, sharing, &first);
    second.show();
    EXPECT_EQ(QGuiApplication::windowIcon().cacheKey(), icon);
    EXPECT_EQ(second.windowIcon().cacheKey(), icon);
    // Equal cache keys mean the same image data, not merely two images that look alike.
    EXPECT_EQ(second.backgroundBitmap().cacheKey(), first.backgroundBitmap().cacheKey());
    EXPECT_EQ(second.backgroundBitmap().pixel(10, 10), qRgb(255, 0, 0));

    ASSERT_TRUE(installBackground(qRgb(0, 255, 0)));
    ScreenBase beforeReset(ScreenId::ResultView, sharing);
    beforeReset.show();
    // The file is green by now, yet the screen still gets the red image that was loaded first.
    EXPECT_EQ(beforeReset.backgroundBitmap().cacheKey(), first.backgroundBitmap().cacheKey());
    // Drops the shared background, so the next screen reads the green file. The window icon keeps
    // its key across the reset.
    shared.reset();
    ScreenBase afterReset(ScreenId::ResultView, sharing);
    afterReset.show();
    EXPECT_EQ(afterReset.backgroundBitmap().pixel(10, 10), qRgb(0, 255, 0));
    EXPECT_EQ(QGuiApplication::windowIcon().cacheKey(), icon);
    // Ended in the reverse of the order in which they were shown.
    for (ScreenBase* screen : {&afterReset, &beforeReset, &second, &first}) {
        screen->done(0);
    }
}

TEST_F(ScreenBaseTest, StaticControlsGetTheirRoleColourAndTheBackgroundUnderThem) {
    catalogue.labelForKey("DefaultSectionTextMessage")->color = makeRgb(1, 2, 3);
    catalogue.labelForKey("DefaultSectionLabel")->color = makeRgb(4, 5, 6);
    ScreenBase screen(ScreenId::ResultView, *env);
    screen.show();
    auto* message =
        new StaticText(QStringLiteral("m"), QRect(100, 10, 40, 20), screen.client(), 1057);
    auto* label = new StaticText(QStringLiteral("l"), QRect(0, 40, 30, 20), screen.client(), 1000);
    // Finds the control by its id and gives it both the colour of its role and the piece of the
    // bitmap at its own position. colourStatic() below sets only the colour and leaves the
    // background null; an id without a control, 4242, is refused.
    ASSERT_TRUE(screen.addControlBrush(1057));
    EXPECT_EQ(message->captionStyle().color, QColor(1, 2, 3));
    EXPECT_EQ(message->background().convertToFormat(QImage::Format_RGB32),
              screen.backgroundBitmap().copy(100, 10, 40, 20));
    screen.colourStatic(*label);
    EXPECT_EQ(label->captionStyle().color, QColor(4, 5, 6));
    EXPECT_TRUE(label->background().isNull());
    EXPECT_FALSE(screen.addControlBrush(4242));
    screen.done(0);
}

TEST_F(ScreenBaseTest, TheBrushTableHoldsEighteenControls) {
    ScreenBase screen(ScreenId::ResultView, *env);
    screen.show();
    // Makes 19 controls, 1000 to 1018, one more than the table takes. Control 1018 therefore
    // exists, and its refusal can only come from the full table.
    for (int id = 1000; id < 1019; ++id) {
        new StaticText(QString(), QRect(0, 0, 5, 5), screen.client(), id);
    }
    for (int id = 1000; id < 1018; ++id) {
        EXPECT_TRUE(screen.addControlBrush(id)) << id;
    }
    EXPECT_FALSE(screen.addControlBrush(1018));
    screen.done(0);
}

TEST_F(ScreenBaseTest, ScrollingMovesTheControlsAndTheBarShowsThePosition) {
    ScreenBase screen(ScreenId::ProviderInfoView, *env);
    screen.show();
    auto* row = new StaticText(QStringLiteral("r"), QRect(0, 200, 50, 20), screen.client(), 1000);
    // The page for a client area 320 high is 346, so content of exactly 346 still fits and gets no
    // bar.
    screen.setUpScrolling(320 + 26);
    screen.showScrollBar();
    EXPECT_EQ(screen.scrollBar(), nullptr); // 26 taller does not scroll
    screen.setUpScrolling(1000);
    screen.showScrollBar();
    ASSERT_NE(screen.scrollBar(), nullptr);
    EXPECT_TRUE(screen.scrollBar()->isVisible());
    // The box reaches range - page + 1, as far as the content may go.
    EXPECT_EQ(screen.scrollBar()->maximum(), 1000 - 346 + 1);
    EXPECT_EQ(screen.scrollBar()->pageStep(), 346);
    // A page down goes from 0 to 346 and takes the row from y 200 to -146. The single step up then
    // takes off 50: position 296, row at -96.
    screen.scrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(screen.scrolling().position(), 346);
    EXPECT_EQ(screen.scrollBar()->sliderPosition(), 346);
    EXPECT_EQ(row->y(), 200 - 346);
    screen.scrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(screen.scrolling().position(), 296);
    EXPECT_EQ(row->y(), 200 - 296);
    screen.done(0);
}

TEST_F(ScreenBaseTest, TabScrollsTheFieldItReachesIntoView) {
    ScreenBase screen(ScreenId::EnterParametersView, *env);
    std::vector<QLineEdit*> fields;
    // With a client height of 320, only the first field is visible at position 0.
    for (const int top : {10, 600, 900}) {
        auto* field = new QLineEdit(screen.client());
        field->setGeometry(0, top, 100, 24);
        fields.push_back(field);
    }
    int endCode = runWith(screen, [&] {
        screen.setUpScrolling(1000); // page 346, last position 655
        screen.showScrollBar();
        // Qt gives keyboard focus only to widgets in the active window, so the Tab steps need this
        // first.
        QApplication::setActiveWindow(screen.window());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QApplication::activeWindow() == screen.window(); }));
        fields[0]->setFocus();
        struct Step {
            Qt::Key key;
            std::size_t focused;
            int position; // as little as shows the whole field
        };
        // A field below the view is brought to its bottom edge, one above it to its top edge. Tab
        // to the second field gives 600 + 24 - 320 = 304, to the third 604. Wrapping to the first
        // scrolls up to its top, 10. Coming back from the third at 604, the second is cut off by 4
        // pixels, so the position becomes 600, not 304.
        for (const Step step :
             {Step{Qt::Key_Tab, 1, 600 + 24 - 320}, Step{Qt::Key_Tab, 2, 900 + 24 - 320},
              Step{Qt::Key_Tab, 0, 10}, Step{Qt::Key_Backtab, 2, 900 + 24 - 320},
              Step{Qt::Key_Backtab, 1, 600}}) {
            QTest::keyClick(QApplication::focusWidget(), step.key);
            EXPECT_TRUE(fields[step.focused]->hasFocus()) << step.focused;
            EXPECT_EQ(screen.scrolling().position(), step.position) << step.focused;
            EXPECT_EQ(screen.scrollBar()->sliderPosition(), step.position);
            // The geometry already includes the scroll offset, so it compares directly with the
            // visible rows 0 to 319.
            const QRect shown = fields[step.focused]->geometry();
            EXPECT_GE(shown.top(), 0);
            EXPECT_LT(shown.bottom(), 320);
        }
        screen.done(endcode::back);
    });
    EXPECT_EQ(endCode, endcode::back);
}

// Whatever moves the bar's box (a drag released past the end, the wheel, the context menu's
// Top, Bottom and Scroll here) is one of the rules' requests: the content moves with the box
// and never leaves the window.
TEST_F(ScreenBaseTest, EveryMoveOfTheBarMovesTheContentWithIt) {
    ScreenBase screen(ScreenId::ProviderInfoView, *env);
    screen.show();
    auto* row = new StaticText(QStringLiteral("r"), QRect(0, 0, 50, 20), screen.client(), 1000);
    screen.setUpScrolling(1000); // page 346, line step 50, last position 655
    screen.showScrollBar();
    QScrollBar* bar = screen.scrollBar();
    ASSERT_NE(bar, nullptr);
    // Compares the scroll rules, the bar's box, the bar's value and the row on screen, so a move
    // that reaches only some of them fails. The row starts at y 0 and so must lie at minus the
    // position.
    const auto expectAt = [&](int position, const char* after) {
        EXPECT_EQ(screen.scrolling().position(), position) << after;
        EXPECT_EQ(bar->sliderPosition(), position) << after;
        EXPECT_EQ(bar->value(), position) << after;
        EXPECT_EQ(row->y(), -position) << after;
    };

    // A drag released beyond the end (the box cannot be dragged there; a release reported
    // there is held at the end).
    bar->setSliderDown(true);
    // QScrollBar holds 5000 at its maximum, 1000 - 346 + 1 = 655.
    bar->setSliderPosition(5000);
    bar->setSliderDown(false);
    expectAt(655, "a drag to the end");

    bar->triggerAction(QAbstractSlider::SliderToMinimum); // the context menu's Top
    expectAt(0, "Top");
    bar->triggerAction(QAbstractSlider::SliderToMaximum); // Bottom
    expectAt(655, "Bottom");
    bar->setValue(300); // Scroll here
    expectAt(300, "Scroll here");

    // One notch away from the user scrolls up by the desktop's lines per notch; half a notch
    // waits for the other half.
    const int desktopLines = QApplication::wheelScrollLines();
    const int lines = 3;
    // This setting is application-wide, so the desktop's value is put back at the end; the fixed 3
    // makes the expected positions independent of the machine.
    QApplication::setWheelScrollLines(lines);
    // The angle is in eighths of a degree, 120 to a usual notch. One notch up moves 3 lines of 50,
    // from 300 to 150. The first -60 moves nothing, and the second completes the notch back to
    // 300.
    const auto turn = [&](int angle) {
        QWheelEvent wheel(QPointF(2, 100), bar->mapToGlobal(QPointF(2, 100)), QPoint(),
                          QPoint(0, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(bar, &wheel);
    };
    turn(120);
    expectAt(300 - 50 * lines, "a notch up");
    turn(-60);
    expectAt(300 - 50 * lines, "half a notch down");
    turn(-60);
    expectAt(300, "the other half");
    // Twenty notches ask for 3000 pixels, far past the end. Line steps stop at 654, one short of
    // the 655 that dragging and Bottom reach.
    turn(-120 * 20);
    expectAt(1000 - 346, "many notches down: line down stops at range - page");
    QApplication::setWheelScrollLines(desktopLines);
    screen.done(0);
}

} // namespace
} // namespace velotrix
