// The home screen and its menus on the offscreen platform, through the real modal stack: the
// start, the one-item menus, the arrow keys, Online Help, the icons' pictures and what the
// menus do with the end codes of the screens they open.
#include "screens/menus/MenuScreens.h"

#include "AppFixture.h"
#include "ScreenDriver.h"
#include "screens/ResultView.h"
#include "screens/menus/IconMenuItem.h"
#include "screens/menus/TabBarView.h"
#include "screens/menus/VelotrixAboutView.h"
#include "screens/menus/VelotrixSettingsView.h"
#include "screens/token/EnterParametersView.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace velotrix {
namespace {

using test::AppFixture;
using test::AppSetup;
using test::ScreenDriver;

// Drives real menu objects from inside their own modal loops and checks how each run ended. A test
// first queues on the driver the screens it expects, in the order they will show, each with a
// handler, and only then calls exec(), which returns once the screen has ended. A handler that
// taps an icon is suspended while the opened screen runs, so handlers nest just as the screens do.
// Screens that would get in the way are swapped for lambdas in a MenuScreens value. Whether the
// token needs activation is switched by emptying or restoring its dynamic vector in the shared
// token store.
constexpr int leftKey = 0;
// Soft keys are pressed by position. On a message with Back and Next, position 0 is Back and
// position 1 is Next; on a menu, position 0 leaves it.
constexpr int rightKey = 1;

// The SV text with one byte replaced.
QString withSvByte(const QString& sv, int index, uint8_t value) {
    // The vector is hexadecimal text with two characters a byte, so byte 47 is characters 94 and
    // 95. The value is padded to two digits, 0x0F becoming "0F", which keeps the length and the
    // place of all later bytes.
    QString changed = sv;
    changed.replace(2 * index, 2,
                    QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper());
    return changed;
}

void setSvByte(Application& app, int index, uint8_t value) {
    // Reads the vector back from the store before changing it, so calls add up: setting byte 47
    // and then byte 51 leaves both changed.
    app.tokenStore().setStaticVector(withSvByte(app.tokenStore().staticVector(), index, value));
}

IconMenuView& menuOf(ScreenBase& screen) {
    // The screen passed in must be an icon menu, because the cast yields null for any other type.
    // The handlers keep to this by naming the expected screen id first.
    return *qobject_cast<IconMenuView*>(&screen);
}

IconMenuItem* itemControl(ScreenBase& screen, int command) {
    return ScreenDriver::control<IconMenuItem>(screen, command);
}

void tap(ScreenBase& screen, int command) {
    IconMenuItem* item = itemControl(screen, command);
    // A failed ASSERT returns from this helper alone, not from the handler that called it. The
    // click is skipped, and the caller goes on with its next statement.
    ASSERT_NE(item, nullptr) << command;
    // The click is handled before this returns, including the whole run of a modal screen it
    // opens. Callers rely on that when they look at isVisible() on the very next line.
    QTest::mouseClick(item, Qt::LeftButton);
}

std::vector<int> commandsOf(const IconMenuView& menu) {
    // Keeps the order of the items, so a comparison with the result checks their positions as well
    // as which ones are offered.
    std::vector<int> commands;
    for (const MenuItem& item : menu.items()) {
        commands.push_back(item.command);
    }
    return commands;
}

QString bottomLabel(ScreenBase& screen) {
    return ScreenDriver::textOf(screen, menuBottomLabelId);
}

// The selected item's picture has the frame on its corner pixel, the others do not.
void expectFrameOnlyOn(ScreenBase& screen, int selectedCommand) {
    // Taken from the live catalogue, so the check follows a customized border colour. It can tell
    // the items apart only while the pictures themselves do not have that colour in their top left
    // pixel.
    const QRgb border = toQColor(screen.environment().catalogue.borderColor()).rgb();
    for (const MenuItem& item : menuOf(screen).items()) {
        const IconMenuItem* control = itemControl(screen, item.command);
        ASSERT_NE(control, nullptr);
        const bool framed = control->picture().pixel(0, 0) == border;
        // Compares two truth values, so a missing frame on the selected item fails just as a stray
        // frame on another item does.
        EXPECT_EQ(framed, item.command == selectedCommand) << item.command;
    }
}

// One request for the activation screen, as the stub from recordingActivation saw it.
struct ActivationCall {
    bool reactivation;
    // Number of screens the driver had seen when the request came. It places the request in time:
    // 0 means that nothing had been shown yet.
    std::size_t screensShownBefore;
};

// Starts each test with an activated token and a fresh driver. The real application behind the
// fixture is shared by all the screens of a test, so a change to its token or catalogue is seen by
// the screens opened afterwards.
class MenuScreensTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test works with an
        // application that did not start.
        ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();
        // Saved while the token is still activated: makeActivated() can only put back what is kept
        // here, since makeActivationRequired() overwrites the stored value with an empty string.
        activeDv = app().tokenStore().dynamicVector();
    }
    void TearDown() override {
        // The driver collects its complaints while the modal loops run, and they become test
        // failures here. A test can therefore pass its own checks and still fail at this point.
        EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    }

    Application& app() { return fixture.app(); }
    // The token in memory as it is before activation, and as after it.
    void makeActivationRequired() { app().tokenStore().setDynamicVector(QString()); }
    void makeActivated() { app().tokenStore().setDynamicVector(activeDv); }

    // The application's screens, with the activation screen replaced by one that records how
    // it was asked for and returns code (activating the token first when code is 2).
    MenuScreens recordingActivation(int code) {
        // Begins with the real screens and replaces a single entry, so a test can override further
        // entries on the returned value. The lambda holds this, so the result must not outlive the
        // test.
        MenuScreens screens = realMenuScreens(app());
        screens.selectActivation = [this, code](bool reactivation, QWidget*) {
            // The count is taken before anything else happens. The stub is a plain function and
            // not a screen, so it does not itself appear in the driver's shown() or ended() lists.
            activationCalls.push_back({reactivation, driver.shown().size()});
            // Restoring the vector makes the stub act like a successful activation. Without it the
            // token would still need activation at the next check, although the stub had reported
            // done.
            if (code == endcode::done) {
                makeActivated();
            }
            return code;
        };
        return screens;
    }

    // Declared before the driver, so it is constructed first and destroyed last: the application
    // is there for as long as the driver is.
    AppFixture fixture{AppSetup{.activatedToken = true}};
    ScreenDriver driver;
    QString activeDv;
    // Grows over the whole test. A test that runs more than one home screen clears it in between,
    // so that its counts apply to one run.
    std::vector<ActivationCall> activationCalls;
};

TEST_F(MenuScreensTest, ExitOnTheRequiredActivationEndsTheHomeScreenBeforeItShows) {
    makeActivationRequired();
    // Here the real activation screen is used, so the left soft key has to produce the exit code
    // by itself.
    driver.expectAndPress(ScreenId::SelectActivationView, leftKey);
    TabBarView home(app());
    EXPECT_EQ(home.exec(), endcode::exit);
    // The list has no entry for TabBarView: the home screen returned its code without having been
    // shown.
    EXPECT_EQ(driver.ended(),
              (std::vector<ScreenDriver::Ended>{{ScreenId::SelectActivationView, endcode::exit}}));
}

TEST_F(MenuScreensTest, StartChecksActivationThenOpensTheApplicationsMenuBeforeTheHome) {
    makeActivationRequired();
    // Everything is queued before exec(), because exec() blocks until the home screen ends and
    // leaves no later moment to add an expectation.
    driver
        .expect(ScreenId::VelotrixView,
                [](ScreenBase& menu) {
                    // The unchanged token offers all four items. The tests with a single
                    // application get there by clearing bytes 47 and 51.
                    EXPECT_EQ(commandsOf(menuOf(menu)),
                              (std::vector<int>{menucommand::otp, menucommand::signature,
                                                menucommand::eBanking, menucommand::eSignature}));
                    ScreenDriver::pressSoftKey(menu, leftKey);
                })
        .expect(ScreenId::TabBarView, [](ScreenBase& home) {
            EXPECT_EQ(commandsOf(menuOf(home)),
                      (std::vector<int>{menucommand::applications, menucommand::settings,
                                        menucommand::info}));
            ScreenDriver::pressSoftKey(home, leftKey); // Exit
        });
    TabBarView home(app(), recordingActivation(endcode::done));
    EXPECT_EQ(home.exec(), endcode::left);
    ASSERT_EQ(activationCalls.size(), 1u);
    // False marks a first activation. The settings menu asks for the same screen with true when
    // the user chooses to reactivate.
    EXPECT_FALSE(activationCalls[0].reactivation);
    // Zero screens before the request proves the order: activation first, then the applications
    // menu, then the home screen.
    EXPECT_EQ(activationCalls[0].screensShownBefore, 0u);
    EXPECT_EQ(driver.ended(),
              (std::vector<ScreenDriver::Ended>{{ScreenId::VelotrixView, endcode::left},
                                                {ScreenId::TabBarView, endcode::left}}));
}

// After an application screen the token must be activated, and the user leaves the activation
// screen with Exit: the applications menu ends with 4, and so does the home screen, whether the
// menu was opened at the start or from the home screen's icon. The user has left.
TEST_F(MenuScreensTest, ExitAfterAnApplicationEndsTheMenuAndTheHomeScreen) {
    MenuScreens screens = recordingActivation(endcode::exit);
    std::vector<EnterMode> opened;
    // Stands in for an application screen during which the token is lost. It returns the ordinary
    // left code, so what ends the menu is the token's state and not the result of the screen.
    screens.enterParameters = [this, &opened](EnterMode mode, QWidget*) {
        opened.push_back(mode);
        makeActivationRequired();
        return endcode::left;
    };

    // F5 is the action key and opens the selected item. No arrow key came before it, so that is
    // the first one, which the check on EnterMode::Otp confirms.
    driver.expectAndKey(ScreenId::VelotrixView, Qt::Key_F5);
    TabBarView atStart(app(), screens);
    EXPECT_EQ(atStart.exec(), endcode::exit);
    // Again there is no TabBarView entry: the exit from the menu opened at the start ends the home
    // screen before it shows.
    EXPECT_EQ(driver.ended(),
              (std::vector<ScreenDriver::Ended>{{ScreenId::VelotrixView, endcode::exit}}));
    EXPECT_EQ(opened, std::vector<EnterMode>{EnterMode::Otp});
    ASSERT_EQ(activationCalls.size(), 1u);
    EXPECT_FALSE(activationCalls[0].reactivation);

    // The stub left the token erased in the first run. Without this the second home screen would
    // ask for activation at its start instead of after the application.
    makeActivated();
    activationCalls.clear();
    bool homeStayed = true;
    // The applications menu is expected twice: once at the start, where Back leads on to the home
    // screen, and once from the icon. The second one runs while the home screen's handler is still
    // inside tap().
    driver.expectAndPress(ScreenId::VelotrixView, leftKey)
        .expect(ScreenId::TabBarView,
                [&homeStayed](ScreenBase& home) {
                    tap(home, menucommand::applications);
                    homeStayed = home.isVisible();
                    // Reached with the home screen open only when the behaviour is wrong. Leaving
                    // it then lets exec() return, so the test fails on homeStayed instead of
                    // hanging.
                    if (homeStayed) {
                        ScreenDriver::pressSoftKey(home, leftKey);
                    }
                })
        .expect(ScreenId::VelotrixView,
                [](ScreenBase& menu) { tap(menu, menucommand::signature); });
    TabBarView fromHome(app(), screens);
    EXPECT_EQ(fromHome.exec(), endcode::exit);
    EXPECT_FALSE(homeStayed);
    // Only the applications menu's check: the activation screen does not come again.
    EXPECT_EQ(activationCalls.size(), 1u);
    // The driver's list covers both runs: one entry from the first and three from the second. The
    // last two show the inner menu ending before the home screen under it.
    const std::vector<ScreenDriver::Ended> ended(driver.ended().end() - 2, driver.ended().end());
    EXPECT_EQ(ended, (std::vector<ScreenDriver::Ended>{{ScreenId::VelotrixView, endcode::exit},
                                                       {ScreenId::TabBarView, endcode::exit}}));
}

// The home screen's own check after a menu: Exit there ends the home screen with 4 too.
TEST_F(MenuScreensTest, ExitOnTheHomeScreensCheckAfterAMenuEndsIt) {
    MenuScreens screens = recordingActivation(endcode::exit);
    // The token is lost inside the information menu, which ends but does not ask for activation
    // itself. The single recorded call is therefore the home screen's own check.
    screens.onlineNews = [this](QWidget*) {
        makeActivationRequired();
        return endcode::left;
    };
    bool homeStayed = true;
    driver.expectAndPress(ScreenId::VelotrixView, leftKey)
        .expect(ScreenId::TabBarView,
                [&homeStayed](ScreenBase& home) {
                    tap(home, menucommand::info);
                    homeStayed = home.isVisible();
                    if (homeStayed) {
                        ScreenDriver::pressSoftKey(home, leftKey);
                    }
                })
        .expect(ScreenId::VelotrixAboutView,
                [](ScreenBase& menu) { tap(menu, menucommand::onlineNews); });
    TabBarView home(app(), screens);
    EXPECT_EQ(home.exec(), endcode::exit);
    EXPECT_FALSE(homeStayed);
    EXPECT_EQ(activationCalls.size(), 1u);
}

// With one application its screen opens at once at the start, and the menu checks nothing: a
// token erased there gets the activation before the home screen shows, and Exit ends it.
TEST_F(MenuScreensTest, ATokenErasedInTheOnlyApplicationIsActivatedBeforeTheHomeShows) {
    setSvByte(app(), 47, 0); // no Signature application
    setSvByte(app(), 51, 0); // and no E-Banking item
    // Both answers to the activation are tried on the same token: Exit must end the home screen
    // unseen, and a completed activation must let it show.
    for (const int activation : {endcode::exit, endcode::done}) {
        makeActivated();
        activationCalls.clear();
        MenuScreens screens = recordingActivation(activation);
        // The token is active at the start, so the first check passes, and it is erased only here.
        // The one recorded call must then come from the check after the application.
        screens.enterParameters = [this](EnterMode, QWidget*) {
            makeActivationRequired();
            return endcode::left;
        };
        // The home screen is expected only in this round. Queuing it for the Exit round as well
        // would leave an expectation that no screen meets.
        if (activation == endcode::done) {
            driver.expectAndPress(ScreenId::TabBarView, leftKey);
        }
        // Measured anew in each round, because the driver's list is not reset. An equal count at
        // the time of the request shows that no screen came between.
        const std::size_t shownBefore = driver.shown().size();
        TabBarView home(app(), screens);
        EXPECT_EQ(home.exec(), activation == endcode::exit ? endcode::exit : endcode::left);
        ASSERT_EQ(activationCalls.size(), 1u) << activation;
        EXPECT_EQ(activationCalls[0].screensShownBefore, shownBefore) << "before the home screen";
    }
}

// With one application the applications menu never shows: its screen opens at once, and the
// home screen's Applications icon is that application's.
TEST_F(MenuScreensTest, OneApplicationOpensItsScreenAtOnce) {
    setSvByte(app(), 47, 0); // no Signature application
    setSvByte(app(), 51, 0); // and no E-Banking item
    const CustomCatalog& catalogue = app().catalogue();
    const QString otpLabel = catalogue.label(LabelKey::VelotrixViewLabelOTPMenu).text;
    driver
        .expect(ScreenId::EnterParametersView,
                [](ScreenBase& screen) {
                    EXPECT_EQ(qobject_cast<EnterParametersView*>(&screen)->mode(), EnterMode::Otp);
                    ScreenDriver::pressSoftKey(screen, leftKey);
                })
        .expect(ScreenId::TabBarView, [&otpLabel](ScreenBase& home) {
            // Checked first because front() on an empty vector is undefined.
            ASSERT_FALSE(menuOf(home).items().empty());
            // The item keeps the command of the applications icon but takes the picture, the
            // number and the label of the one application, so a tap is still handled as
            // Applications.
            EXPECT_EQ(menuOf(home).items().front(),
                      (MenuItem{menucommand::applications, ImageKey::VelotrixViewImageOTP, 185,
                                otpLabel}));
            EXPECT_EQ(bottomLabel(home), otpLabel);
            ScreenDriver::pressSoftKey(home, leftKey);
        });
    TabBarView home(app());
    EXPECT_EQ(home.exec(), endcode::left);
    // VelotrixView is missing from the list, so the menu was skipped and not merely closed
    // quickly.
    EXPECT_EQ(driver.shown(),
              (std::vector<ScreenId>{ScreenId::EnterParametersView, ScreenId::TabBarView}));
}

// A token without a password and with time synchronisation: the settings menu has one item,
// so the Settings icon opens the time synchronisation screen directly.
TEST_F(MenuScreensTest, OneSettingsItemOpensAtOnceFromTheHomeScreen) {
    setSvByte(app(), 23, 0x0F);
    driver.expectAndPress(ScreenId::VelotrixView, leftKey)
        .expect(ScreenId::TabBarView,
                [](ScreenBase& home) {
                    // The home screen still has its three icons; it is the look of the second one
                    // that changes. The size is checked before the index is used.
                    ASSERT_EQ(menuOf(home).items().size(), 3u);
                    EXPECT_EQ(menuOf(home).items()[1].image,
                              ImageKey::VelotrixSettingsViewImageSynchronizeTime);
                    tap(home, menucommand::settings);
                    // The time synchronisation screen was left with Back by the time tap()
                    // returned, and that must not take the home screen with it.
                    EXPECT_TRUE(home.isVisible());
                    ScreenDriver::pressSoftKey(home, leftKey);
                })
        .expectAndPress(ScreenId::SelectSynchronizeTimeView, leftKey);
    TabBarView home(app());
    EXPECT_EQ(home.exec(), endcode::left);
    // The time synchronisation screen follows the home screen directly, with no
    // VelotrixSettingsView between them.
    EXPECT_EQ(driver.shown(), (std::vector<ScreenId>{ScreenId::VelotrixView, ScreenId::TabBarView,
                                                     ScreenId::SelectSynchronizeTimeView}));
}

TEST_F(MenuScreensTest, ArrowKeysMoveTheSelectionAndTheActionKeyOpensIt) {
    struct Move {
        int key;
        int position; // afterwards
    };
    // Four items: 0 1 2 / 3.
    const std::vector<Move> moves{{Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Right, 2},
                                  {Qt::Key_Down, 2},  {Qt::Key_Left, 1},  {Qt::Key_Down, 1},
                                  {Qt::Key_Left, 0},  {Qt::Key_Left, 0},  {Qt::Key_Down, 3},
                                  {Qt::Key_Right, 3}, {Qt::Key_Up, 0},    {Qt::Key_Up, 0},
                                  {Qt::Key_Right, 1}};
    driver
        .expect(ScreenId::VelotrixAboutView,
                [&moves](ScreenBase& menu) {
                    const std::vector<MenuItem>& items = menuOf(menu).items();
                    ASSERT_EQ(items.size(), 4u);
                    for (const Move& move : moves) {
                        ScreenDriver::pressKey(menu, move.key);
                        // Fatal, because each expected position builds on the one before; after
                        // one wrong step the rest of the table would only report follow-up
                        // failures.
                        ASSERT_EQ(menuOf(menu).selectedPosition(), move.position) << move.key;
                        const MenuItem& selected = items[static_cast<size_t>(move.position)];
                        EXPECT_EQ(bottomLabel(menu), selected.label);
                        expectFrameOnlyOn(menu, selected.command);
                    }
                    EXPECT_TRUE(menu.isVisible());
                    // The walk ends on position 1, the provider information. Its screen opens and
                    // closes within this key press, and the menu must still be there afterwards.
                    ScreenDriver::pressKey(menu, Qt::Key_F5);
                    EXPECT_TRUE(menu.isVisible());
                    ScreenDriver::pressSoftKey(menu, leftKey);
                })
        .expectAndPress(ScreenId::ProviderInfoView, leftKey);
    VelotrixAboutView menu(app());
    EXPECT_EQ(menu.exec(), endcode::left);
    EXPECT_EQ(driver.shown(),
              (std::vector<ScreenId>{ScreenId::VelotrixAboutView, ScreenId::ProviderInfoView}));
}

// No menu of the application has five items; the icon menu under all of them is given five.
class FiveItemMenu : public IconMenuView {
public:
    // Borrows the id of the information menu, since a screen needs one and the driver matches
    // expectations by it.
    explicit FiveItemMenu(Application& app)
        : IconMenuView(ScreenId::VelotrixAboutView, app, {}, informationTitle(), command::back,
                       nullptr) {
        // With both optional items offered the information menu has four entries; the one appended
        // below makes the fifth, which gives the second row two positions.
        MenuConditions all;
        all.onlineHelpOffered = true;
        all.onlineNewsOffered = true;
        std::vector<MenuItem> items = informationMenuItems(all, app.catalogue());
        items.push_back(
            {menucommand::neverShown, ImageKey::VelotrixIcon, 200, QStringLiteral("5")});
        setItems(std::move(items));
    }

protected:
    // Both overrides open nothing: the test moves the selection and leaves with the soft key.
    int openScreenOf(int /*command*/) override { return endcode::left; }
    void openItem(int /*command*/, Opening /*how*/) override {}
};

TEST_F(MenuScreensTest, ArrowKeysAmongFiveItems) {
    struct Move {
        int key;
        int position; // afterwards
    };
    // Positions: 0 1 2 / 3 4; starting on 1.
    const std::vector<Move> moves{{Qt::Key_Down, 4},  {Qt::Key_Right, 4}, {Qt::Key_Up, 1},
                                  {Qt::Key_Right, 2}, {Qt::Key_Down, 2},  {Qt::Key_Right, 2},
                                  {Qt::Key_Left, 1},  {Qt::Key_Left, 0},  {Qt::Key_Down, 3}};
    driver.expect(ScreenId::VelotrixAboutView, [&moves](ScreenBase& menu) {
        // Moves from the first item to position 1, where the table begins.
        ScreenDriver::pressKey(menu, Qt::Key_Right);
        for (const Move& move : moves) {
            ScreenDriver::pressKey(menu, move.key);
            EXPECT_EQ(menuOf(menu).selectedPosition(), move.position) << move.key;
        }
        ScreenDriver::pressSoftKey(menu, leftKey);
    });
    FiveItemMenu menu(app());
    EXPECT_EQ(menu.exec(), endcode::left);
}

TEST_F(MenuScreensTest, OnlineHelpOpensItsAddressOnlyAfterNext) {
    const CustomCatalog& catalogue = app().catalogue();
    const QString address = toAddress(app().document().onlineHelpUrl);
    // With an empty address the Next round could not show that the right link was opened.
    ASSERT_FALSE(address.isEmpty());
    struct Case {
        int key;
        QStringList requested;
    };
    // Next must request exactly the one address and Back none, with the same message shown in both
    // rounds.
    for (const Case& c : {Case{rightKey, {address}}, Case{leftKey, {}}}) {
        // The link opener belongs to the fixture and keeps its list, so the address from the Next
        // round would otherwise count against the Back round.
        fixture.linkOpener().requested.clear();
        driver
            .expect(ScreenId::VelotrixAboutView,
                    [](ScreenBase& menu) {
                        tap(menu, menucommand::onlineHelp);
                        EXPECT_TRUE(menu.isVisible());
                        ScreenDriver::pressSoftKey(menu, leftKey);
                    })
            .expect(ScreenId::ResultView, [&catalogue, &c](ScreenBase& message) {
                const MessageContent& content = qobject_cast<ResultView*>(&message)->content();
                EXPECT_EQ(content.title, catalogue.text(TextKey::VelotrixAboutViewTextTitle));
                EXPECT_EQ(content.image,
                          catalogue.image(ImageKey::VelotrixAboutViewImageOnlineHelp));
                EXPECT_EQ(content.fallbackPicture, 194);
                // A web address is not displayed, so label and value stay unset. For a telephone
                // link the value holds the number, as the next test shows.
                EXPECT_FALSE(content.label.has_value());
                EXPECT_FALSE(content.value.has_value());
                EXPECT_EQ(content.bottomText, catalogue.text(TextKey::ResultViewTextOnlineHelp));
                EXPECT_EQ(content.softKeys, SoftKeySet::BackNext);
                ScreenDriver::pressSoftKey(message, c.key);
            });
        VelotrixAboutView menu(app());
        EXPECT_EQ(menu.exec(), endcode::left);
        EXPECT_EQ(fixture.linkOpener().requested, c.requested) << c.key;
    }
}

// A help link that calls a number shows the number before calling it; when nothing can call
// it, the user is told so with the number, and the menu stays.
TEST_F(MenuScreensTest, OnlineHelpThatCannotBeOpenedSaysSoWithTheNumber) {
    const CustomCatalog& catalogue = app().catalogue();
    // Changed in the loaded document before the menu is built. The scheme makes it a telephone
    // link, and the last field holds the number exactly as it is to be displayed.
    app().document().onlineHelpUrl = {
        QStringLiteral("phone"), {}, 0, {}, QStringLiteral("0800 123 456 p 99")};
    fixture.linkOpener().handlerAvailable = false;
    QString numberShown;
    QString failure;
    driver
        .expect(ScreenId::VelotrixAboutView,
                [](ScreenBase& menu) {
                    tap(menu, menucommand::onlineHelp);
                    EXPECT_TRUE(menu.isVisible());
                    ScreenDriver::pressSoftKey(menu, leftKey);
                })
        .expect(ScreenId::ResultView,
                [&](ScreenBase& message) {
                    // Read while the message is open, because its controls can be relied on only
                    // inside the handler; the comparison follows after exec().
                    numberShown = ScreenDriver::textOf(message, resultcontrol::value);
                    ScreenDriver::pressSoftKey(message, rightKey);
                })
        .expect(ScreenId::ResultView, [&](ScreenBase& message) {
            failure = ScreenDriver::textOf(message, resultcontrol::label);
            const MessageContent& content = qobject_cast<ResultView*>(&message)->content();
            EXPECT_EQ(content.title, catalogue.text(TextKey::VelotrixAboutViewTextTitle));
            EXPECT_EQ(content.softKeys, SoftKeySet::Back);
            ScreenDriver::pressSoftKey(message, leftKey);
        });
    VelotrixAboutView menu(app());
    EXPECT_EQ(menu.exec(), endcode::left);
    // TearDown reports these too, but here they come before the text comparisons, which would fail
    // with empty strings if one of the messages had not appeared.
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    EXPECT_EQ(numberShown, QStringLiteral("0800 123 456 p 99"));
    EXPECT_EQ(failure, catalogue.text(TextKey::ResultViewTextErrorLinkNotOpened) +
                           QStringLiteral("\n0800 123 456 p 99"));
    // The request is recorded although it could not be carried out, so this shows that one attempt
    // was made, with the number unchanged.
    EXPECT_EQ(fixture.linkOpener().requested, QStringList{QStringLiteral("0800 123 456 p 99")});
}

// What the settings menu does once the screen of an item ends: a completed operation ends it;
// a token that must be activated ends it after Change Password and after anything opened with
// the action key, not after a tap on another item.
TEST_F(MenuScreensTest, SettingsMenuEndsAfterACompletedOperationOrARequiredActivation) {
    struct Case {
        const char* name;
        int command;
        bool byActionKey;
        int endCode;          // of the item's screen
        bool needsActivation; // afterwards
        bool menuStaysOpen;
    };
    const std::vector<Case> cases{
        {.name = "reactivateTapped",
         .command = menucommand::reactivate,
         .byActionKey = false,
         .endCode = endcode::left,
         .needsActivation = true,
         .menuStaysOpen = true},
        {.name = "reactivateByActionKey",
         .command = menucommand::reactivate,
         .byActionKey = true,
         .endCode = endcode::left,
         .needsActivation = true,
         .menuStaysOpen = false},
        {.name = "reactivateDone",
         .command = menucommand::reactivate,
         .byActionKey = false,
         .endCode = endcode::done,
         .needsActivation = false,
         .menuStaysOpen = false},
        {.name = "reactivateBack",
         .command = menucommand::reactivate,
         .byActionKey = true,
         .endCode = endcode::left,
         .needsActivation = false,
         .menuStaysOpen = true},
        {.name = "changePasswordTapped",
         .command = menucommand::changePassword,
         .byActionKey = false,
         .endCode = endcode::left,
         .needsActivation = true,
         .menuStaysOpen = false},
        {.name = "synchronizeTimeTapped",
         .command = menucommand::synchronizeTime,
         .byActionKey = false,
         .endCode = endcode::back,
         .needsActivation = true,
         .menuStaysOpen = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeActivated();
        int opened = 0;
        // One body serves all three replaced screens. The copies share the counter by reference,
        // so opened counts every call whichever entry was used.
        const auto item = [this, &c, &opened] {
            ++opened;
            // Erased before the code is returned, so the menu already finds the token in its new
            // state when it decides whether to stay.
            if (c.needsActivation) {
                makeActivationRequired();
            }
            return c.endCode;
        };
        MenuScreens screens = realMenuScreens(app());
        screens.selectActivation = [item](bool reactivation, QWidget*) {
            // From the settings menu the activation screen is a reactivation, in contrast to the
            // checks of the home screen, which pass false.
            EXPECT_TRUE(reactivation);
            return item();
        };
        screens.changePassword = [item](QWidget*) { return item(); };
        screens.synchronizeTime = [item](QWidget*) { return item(); };
        bool stayed = false;
        driver.expect(ScreenId::VelotrixSettingsView, [&c, &stayed](ScreenBase& menu) {
            if (c.byActionKey) {
                const std::vector<MenuItem>& items = menuOf(menu).items();
                // Right stops at the end of a row, so this loop ends only for an item in the first
                // row. The action key rows of the table use reactivate alone; a row for an item
                // further down would need another way to reach it.
                while (items[static_cast<size_t>(menuOf(menu).selectedPosition())].command !=
                       c.command) {
                    ScreenDriver::pressKey(menu, Qt::Key_Right);
                }
                ScreenDriver::pressKey(menu, Qt::Key_F5);
            } else {
                tap(menu, c.command);
            }
            stayed = menu.isVisible();
            // Back is pressed only if the item did not end the menu, so exec() returns in both
            // cases.
            if (stayed) {
                ScreenDriver::pressSoftKey(menu, leftKey);
            }
        });
        VelotrixSettingsView menu(app(), screens);
        // The same code comes back whether the item or Back ended the menu, which is why the
        // difference has to be observed through stayed.
        EXPECT_EQ(menu.exec(), endcode::left);
        // One call also means that the settings menu does not ask for activation itself, because
        // that request would go through the same counter.
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(stayed, c.menuStaysOpen);
    }
}

TEST_F(MenuScreensTest, InformationMenuEndsWhenTheTokenMustBeActivatedAfterAnItem) {
    for (const bool needsActivation : {false, true}) {
        makeActivated();
        MenuScreens screens = realMenuScreens(app());
        // The item returns the same code in both rounds, so the state of the token is the only
        // thing that can make the menu end. Unlike in the settings menu, a tap is enough here.
        screens.onlineNews = [this, needsActivation](QWidget*) {
            if (needsActivation) {
                makeActivationRequired();
            }
            return endcode::left;
        };
        bool stayed = false;
        driver.expect(ScreenId::VelotrixAboutView, [&stayed](ScreenBase& menu) {
            tap(menu, menucommand::onlineNews);
            stayed = menu.isVisible();
            if (stayed) {
                ScreenDriver::pressSoftKey(menu, leftKey);
            }
        });
        VelotrixAboutView menu(app(), screens);
        // Ends with the ordinary code even when activation is needed; asking for it is left to the
        // home screen.
        EXPECT_EQ(menu.exec(), endcode::left);
        EXPECT_EQ(stayed, !needsActivation);
    }
}

// A close request by the system while the help confirmation is open closes the message, the
// information menu and the home screen in turn, even though the token now needs activation:
// nothing more is opened on the way down.
TEST_F(MenuScreensTest, CloseRequestEndsEveryOpenScreenFromTheTop) {
    driver.expectAndPress(ScreenId::VelotrixView, leftKey)
        .expect(ScreenId::TabBarView, [](ScreenBase& home) { tap(home, menucommand::info); })
        .expect(ScreenId::VelotrixAboutView,
                [](ScreenBase& menu) { tap(menu, menucommand::onlineHelp); })
        .expect(ScreenId::ResultView, [this](ScreenBase&) {
            // Done before the close request, so any check made on the way down would find the
            // token in need of activation and bring up its screen.
            makeActivationRequired();
            ScreenDriver::closeAll();
        });
    TabBarView home(app());
    EXPECT_EQ(home.exec(), endcode::closed);
    // The entries run from the innermost screen outwards, all with closed. An activation screen
    // opened on the way would have added an entry of its own.
    EXPECT_EQ(driver.ended(),
              (std::vector<ScreenDriver::Ended>{{ScreenId::VelotrixView, endcode::left},
                                                {ScreenId::ResultView, endcode::closed},
                                                {ScreenId::VelotrixAboutView, endcode::closed},
                                                {ScreenId::TabBarView, endcode::closed}}));
    EXPECT_TRUE(fixture.linkOpener().requested.isEmpty());
}

// PNG is lossless, so the colours put into the image can be compared exactly after it has been
// loaded again.
QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Customized pictures: a plain background, and an icon that is white but for a red centre.
// The white shows the background; the selected icon alone has the frame.
TEST_F(MenuScreensTest, IconsLeaveWhiteTransparentAndFrameTheSelectedOne) {
    const QColor background(20, 90, 160);
    const QColor red(220, 0, 0);
    // Differs from the background and from the red, so each sampled pixel can be put down to
    // exactly one of the three.
    const Rgb border = makeRgb(0, 200, 0);
    QImage backgroundFile(30, 30, QImage::Format_RGB32);
    backgroundFile.fill(background);
    QImage icon(4, 4, QImage::Format_RGB32);
    icon.fill(Qt::white);
    // The four middle pixels of the 4 by 4 icon. Scaled to the size of the menu entry they cover
    // its centre, while the white rim reaches the edges.
    for (const QPoint p : {QPoint(1, 1), QPoint(2, 1), QPoint(1, 2), QPoint(2, 2)}) {
        icon.setPixel(p, red.rgb());
    }
    ASSERT_TRUE(fixture.writeFile(QStringLiteral("images/plain.png"), pngOf(backgroundFile)));
    ASSERT_TRUE(fixture.writeFile(QStringLiteral("images/dot.png"), pngOf(icon)));
    CustomCatalog& catalogue = app().document().catalog;
    // The folders here differ from the images folder the files were written to, and the test
    // expects the pictures to be found all the same. The paths are set before the menu is built,
    // so that it starts out with them.
    catalogue.imageForKey("DefaultBackground")->path = QStringLiteral("/pictures/plain.png");
    catalogue.imageForKey("VelotrixAboutViewImageVelotrixInfo")->path = QStringLiteral("/dot.png");
    catalogue.imageForKey("VelotrixAboutViewImageProviderInfo")->path = QStringLiteral("/dot.png");
    catalogue.setBorderColor(border);

    driver.expect(ScreenId::VelotrixAboutView, [&](ScreenBase& menu) {
        const int side = app().menuEntrySize();
        // Large enough to keep the edge, the white rim and the red centre apart at the sampled
        // points.
        ASSERT_GT(side, 8);
        // The picture without its outermost pixels. For a side of 10 it runs from (1, 1) to (8,
        // 8), so its corners test that the frame is one pixel wide.
        const QRect inside(1, 1, side - 2, side - 2);
        // The selection frame alone: the focus frame over it has a test of its own.
        if (QWidget* focused = QApplication::focusWidget()) {
            focused->clearFocus();
        }
        // Both items have the same picture, so any difference between them comes from the
        // selection. The first is selected because no key has moved it.
        for (const int command : {menucommand::velotrixInfo, menucommand::providerInfo}) {
            IconMenuItem* control = itemControl(menu, command);
            ASSERT_NE(control, nullptr);
            // The control is three pixels taller than its picture. The samples below stay within
            // the upper square.
            EXPECT_EQ(control->size(), QSize(side, side + 3));
            const QImage shown = control->grab().toImage();
            const bool selected = command == menucommand::velotrixInfo;
            SCOPED_TRACE(selected ? "selected" : "not selected");
            // The selected icon shows the border colour on its edge; on the other one the white of
            // the icon must have let the background through.
            const QRgb edge = selected ? toQColor(border).rgb() : background.rgb();
            for (const QPoint p : {QPoint(0, 0), QPoint(side - 1, 0), QPoint(0, side - 1),
                                   QPoint(side - 1, side - 1), QPoint(side / 2, 0)}) {
                // A QColor made from a pixel value ignores its alpha, so this compares the visible
                // colour only.
                EXPECT_EQ(QColor(shown.pixel(p)), QColor(edge)) << p.x() << "," << p.y();
            }
            // Just inside the edge both icons must show the background: white is transparent
            // there, whether or not there is a frame around it.
            EXPECT_EQ(QColor(shown.pixel(inside.topLeft())), background);
            EXPECT_EQ(QColor(shown.pixel(inside.bottomRight())), background);
            EXPECT_EQ(QColor(shown.pixel(side / 2, side / 2)), red);
        }
        ScreenDriver::pressSoftKey(menu, leftKey);
    });
    VelotrixAboutView menu(app());
    EXPECT_EQ(menu.exec(), endcode::left);
}

} // namespace
} // namespace velotrix
