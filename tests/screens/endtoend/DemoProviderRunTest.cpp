// The whole application against the demo provider, as a user meets it: a first start without a
// customization downloads the demo profile from a real velotrix-server process on 127.0.0.1,
// the token is activated online with the letter the server's enrolment printed, and the
// one-time password the applications menu computes is accepted by the server's E-Banking
// page; the menu's E-Banking item shows its code, opens that page with the code filled in,
// and the page accepts it. Real screens throughout, on the offscreen platform.
#include "AppFixture.h"
#include "LoopbackServer.h"
#include "ProgramRun.h"
#include "ScreenDriver.h"
#include "ServerProcess.h"
#include "screens/ResultView.h"
#include "screens/activation/SelectActivationView.h"
#include "screens/customize/CustomizeView.h"
#include "screens/menus/IconMenuItem.h"
#include "screens/menus/IconMenuView.h"
#include "screens/menus/MenuItems.h"
#include "screens/online/OnlineActivationView.h"
#include "screens/startup/StartupRun.h"
#include "screens/startup/StartupView.h"
#include "screens/token/EnterParametersView.h"
#include "shell/Application.h"
#include "store/TokenSettings.h"
#include "store/TokenStore.h"
#include "ui/TitleBar.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sstream>
#include <string>
#include <vector>

namespace velotrix {
namespace {

using test::AppFixture;
using test::Profile;
using test::ScreenDriver;
using test::ServerProcess;
using Ended = ScreenDriver::Ended;

// The demo profile's VelotrixTitle.
const QString demoTitle = QStringLiteral("Velotrix Demo");
const QString localPassword = QStringLiteral("2468");

QString titleOf(ScreenBase& screen) {
    const TitleBar* title = screen.findChild<TitleBar*>();
    return title == nullptr ? QString() : title->text();
}

std::vector<int> commandsOf(ScreenBase& menu) {
    std::vector<int> commands;
    if (auto* view = qobject_cast<IconMenuView*>(&menu)) {
        for (const MenuItem& item : view->items()) {
            commands.push_back(item.command);
        }
    }
    return commands;
}

int selectedCommandOf(ScreenBase& menu) {
    auto* view = qobject_cast<IconMenuView*>(&menu);
    if (view == nullptr || view->items().empty()) {
        return 0;
    }
    return view->items().at(static_cast<std::size_t>(view->selectedPosition())).command;
}

// The demo profile with port in place of 8480 (every server address names it), written as
// dir/VELOTRIX.xml; false when it could not be made.
bool writeServedProfile(const QString& dir, int port) {
    QFile source(AppFixture::sourceFile(QStringLiteral("resources/VELOTRIX.xml")));
    if (!source.open(QIODevice::ReadOnly)) {
        return false;
    }
    QByteArray profile = source.readAll();
    if (!profile.contains("<URLPort>8480</URLPort>")) {
        return false;
    }
    profile.replace("8480", QByteArray::number(port));
    QFile copy(dir + QStringLiteral("/VELOTRIX.xml"));
    return copy.open(QIODevice::WriteOnly) && copy.write(profile) == profile.size();
}

// The page at path on the server, or "" when it did not answer with 200.
std::string page(int port, const std::string& path) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(std::chrono::seconds(5));
    const httplib::Result result = client.Get(path);
    return result && result->status == 200 ? result->body : std::string();
}

// The value of a "name=" line of a page; empty when the page has none.
std::string pageLine(const std::string& text, const std::string& name) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(name + "=", 0) == 0) {
            return line.substr(name.size() + 1);
        }
    }
    return {};
}

// The printed link template with its placeholders filled, from its path on.
std::string filledPath(std::string link, const std::string& base, const std::string& serial,
                       const std::string& otp) {
    for (const auto& [placeholder, value] :
         {std::pair<std::string, std::string>{"%_serialNumber_%", serial}, {"%_otp_%", otp}}) {
        const std::size_t at = link.find(placeholder);
        if (at != std::string::npos) {
            link.replace(at, placeholder.size(), value);
        }
    }
    return link.rfind(base, 0) == 0 ? link.substr(base.size()) : std::string();
}

TEST(DemoProviderRun, FirstStartCustomizesActivatesOnlineAndTheBankAcceptsTheCode) {
    // Loopback requests must not go to a proxy of the machine.
    const test::ClearedNetworkEnvironment directConnections;
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString served = work.filePath(QStringLiteral("served"));
    ASSERT_TRUE(QDir().mkpath(served));
    const int port = test::unusedLoopbackPort();
    ASSERT_GT(port, 0);
    ASSERT_TRUE(writeServedProfile(served, port));

    // The provider: a token database for the profile's token type and one online token.
    const std::string db = "sqlite:" + work.filePath(QStringLiteral("tokens.db")).toStdString();
    const std::string key = work.filePath(QStringLiteral("master.key")).toStdString();
    const std::string profile = (served + QStringLiteral("/VELOTRIX.xml")).toStdString();
    const test::ProgramRun init = test::runProgram(
        VELOTRIX_SERVER_TOOL, {"init", "--db", db, "--profile", profile, "--master-key", key});
    ASSERT_EQ(init.exitCode, 0) << init.err;
    const test::ProgramRun enrolled =
        test::runProgram(VELOTRIX_SERVER_TOOL,
                         {"enrol", "--db", db, "--master-key", key, "--count", "1", "--online"});
    ASSERT_EQ(enrolled.exitCode, 0) << enrolled.err;
    // token,identifier,activation_password
    const QStringList letter =
        QString::fromStdString(enrolled.out).split(u'\n').value(1).split(u',');
    ASSERT_EQ(letter.size(), 3) << enrolled.out;
    const std::string serialNumber = letter[0].toStdString();
    const std::string identifier = letter[1].toStdString();
    const std::string activationPassword = letter[2].toStdString();

    ServerProcess server({"--db", db, "--master-key", key, "--customization-dir",
                          served.toStdString(), "--demo-pages", "--listen",
                          "127.0.0.1:" + std::to_string(port)},
                         work.filePath(QStringLiteral("server.log")).toStdString());
    ASSERT_TRUE(server.ready());
    ASSERT_EQ(server.port(), port);
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    const QString profileAddress = QString::fromStdString(base + "/profile/VELOTRIX.xml");

    AppFixture fixture({.profile = Profile::None, .prepare = false});
    ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();
    Application& app = fixture.app();
    const QString titleBefore = app.catalogue().text(TextKey::VelotrixTitle);
    ASSERT_NE(titleBefore, demoTitle) << "the title must show that the download took place";

    QString presetAddress = QStringLiteral("?");
    QString downloadOutcome;
    QString shownCode;
    QString codeLabel;
    std::string verdict;
    std::vector<int> homeCommands;
    QString eBankingCode;
    QString eBankingPrompt;
    QString homeTitle;

    ScreenDriver driver;
    driver.expect(ScreenId::StartupView, [](ScreenBase&) {})
        .expect(ScreenId::CustomizeView,
                [&](ScreenBase& screen) {
                    presetAddress = ScreenDriver::textOf(screen, customizecontrol::address);
                    ScreenDriver::typeInto(screen, customizecontrol::address, profileAddress);
                    ScreenDriver::pressSoftKey(screen, 1);
                })
        .expectWaiting(ScreenId::CustomizationDownloadView, [](ScreenBase&) {})
        .expect(ScreenId::ResultView,
                [&](ScreenBase& message) {
                    downloadOutcome = ScreenDriver::textOf(message, resultcontrol::value);
                    // The downloaded copy, with the server's port, is the application's now.
                    EXPECT_EQ(app.catalogue().text(TextKey::VelotrixTitle), demoTitle);
                    EXPECT_EQ(app.document().onlineActivation.url.port, port);
                    ScreenDriver::pressSoftKey(message, 0);
                })
        // The home screen's start: the new token must be activated first.
        .expect(ScreenId::SelectActivationView,
                [&](ScreenBase& screen) {
                    auto* choice = qobject_cast<SelectActivationView*>(&screen);
                    ASSERT_NE(choice, nullptr);
                    EXPECT_EQ(choice->selection(), ActivationMode::Automatic);
                    ScreenDriver::pressKey(screen, Qt::Key_F5);
                })
        .expect(ScreenId::OnlineActivationView,
                [&](ScreenBase& screen) {
                    ScreenDriver::typeInto(screen, onlinecontrol::identifierField,
                                           QString::fromStdString(identifier));
                    // Returns once the waiting screen has ended.
                    ScreenDriver::pressKey(screen, Qt::Key_F5);
                    auto* view = qobject_cast<OnlineActivationView*>(&screen);
                    ASSERT_NE(view, nullptr);
                    ASSERT_EQ(view->stage(), OnlineStage::Activation);
                    EXPECT_FALSE(view->token().wantsUserId);
                    ScreenDriver::typeInto(screen, onlinecontrol::activationPasswordField,
                                           QString::fromStdString(activationPassword));
                    ScreenDriver::typeInto(screen, onlinecontrol::passwordField, localPassword);
                    ScreenDriver::pressKey(screen, Qt::Key_F5);
                })
        .expectWaiting(ScreenId::ResultView, [](ScreenBase&) {}) // the worker ends it
        // Then the applications menu, before the home screen shows.
        .expect(ScreenId::VelotrixView,
                [&](ScreenBase& menu) {
                    // The demo token type's options offer the provider's pages too.
                    EXPECT_EQ(commandsOf(menu),
                              (std::vector<int>{menucommand::otp, menucommand::signature,
                                                menucommand::eBanking, menucommand::eSignature}));
                    ASSERT_EQ(selectedCommandOf(menu), menucommand::otp);
                    ScreenDriver::pressKey(menu, Qt::Key_F5);
                    // Then the E-Banking item: the code, and on Next the bank's page.
                    auto* eBanking =
                        ScreenDriver::control<IconMenuItem>(menu, menucommand::eBanking);
                    ASSERT_NE(eBanking, nullptr);
                    QTest::mouseClick(eBanking, Qt::LeftButton);
                    ScreenDriver::pressSoftKey(menu, 0);
                })
        .expect(ScreenId::EnterParametersView,
                [&](ScreenBase& screen) {
                    ScreenDriver::typeInto(screen, enterparameterscontrol::passwordField,
                                           localPassword);
                    ScreenDriver::pressKey(screen, Qt::Key_F5);
                })
        .expect(ScreenId::ResultView,
                [&](ScreenBase& message) {
                    shownCode = ScreenDriver::textOf(message, resultcontrol::value);
                    codeLabel = ScreenDriver::textOf(message, resultcontrol::label);
                    // The user takes the code shown to the bank's page.
                    verdict = pageLine(
                        page(port, filledPath(
                                       base + "/ebanking?serial=%_serialNumber_%&otp=%_otp_%", base,
                                       app.tokenStore().settings().serialNumber().toStdString(),
                                       shownCode.toStdString())),
                        "result");
                    ScreenDriver::pressSoftKey(message, 0);
                })
        .expect(ScreenId::EnterParametersView,
                [&](ScreenBase& screen) {
                    ScreenDriver::typeInto(screen, enterparameterscontrol::passwordField,
                                           localPassword);
                    ScreenDriver::pressKey(screen, Qt::Key_F5);
                })
        .expect(ScreenId::ResultView,
                [&](ScreenBase& message) {
                    eBankingCode = ScreenDriver::textOf(message, resultcontrol::value);
                    eBankingPrompt = ScreenDriver::textOf(message, resultcontrol::bottom);
                    ScreenDriver::pressSoftKey(message, 1);
                })
        .expect(ScreenId::TabBarView, [&](ScreenBase& home) {
            homeTitle = titleOf(home);
            homeCommands = commandsOf(home);
            ScreenDriver::pressSoftKey(home, 0);
        });

    EXPECT_EQ(startApplication(app, openHomeScreen), startupExitCode);

    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    EXPECT_EQ(driver.ended(),
              (std::vector<Ended>{{ScreenId::CustomizationDownloadView, endcode::done},
                                  {ScreenId::ResultView, endcode::done},
                                  {ScreenId::CustomizeView, endcode::done},
                                  {ScreenId::ResultView, endcode::done},
                                  {ScreenId::OnlineActivationView, endcode::done},
                                  {ScreenId::SelectActivationView, endcode::done},
                                  {ScreenId::ResultView, endcode::done},
                                  {ScreenId::EnterParametersView, endcode::left},
                                  {ScreenId::ResultView, endcode::next},
                                  {ScreenId::EnterParametersView, endcode::left},
                                  {ScreenId::VelotrixView, endcode::left},
                                  {ScreenId::TabBarView, endcode::left},
                                  {ScreenId::StartupView, endcode::exit}}));
    EXPECT_EQ(presetAddress, QString()) << "no default address in the settings file";
    EXPECT_EQ(downloadOutcome, QStringLiteral("Customization done"));

    const TokenStore& store = app.tokenStore();
    EXPECT_FALSE(store.settings().needsActivation());
    EXPECT_EQ(store.identifier().toStdString(), identifier);
    EXPECT_EQ(store.settings().serialNumber().toStdString(), serialNumber);

    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{6}$")).match(shownCode).hasMatch())
        << shownCode.toStdString();
    EXPECT_EQ(codeLabel, app.catalogue().label(LabelKey::ResultViewLabelResultInfoOTP).text);
    EXPECT_EQ(fixture.clipboard().placed,
              (QList<QByteArray>{shownCode.toLatin1(), eBankingCode.toLatin1()}));
    // The plain One-Time Password item stays offline: shown, no page opened (the one page
    // opened is the E-Banking item's, below).
    EXPECT_EQ(verdict, "accepted");

    // The E-Banking item showed its code with the profile's prompt, then opened the
    // provider's page with serial number and code filled in, and the page accepts it.
    EXPECT_EQ(eBankingPrompt, QStringLiteral("Press Next to open the Velotrix demo bank"));
    const QString eBankingPage =
        QStringLiteral("%1/ebanking?serial=%2&otp=%3")
            .arg(QString::fromStdString(base), QString::fromStdString(serialNumber), eBankingCode);
    ASSERT_EQ(fixture.linkOpener().requested, QStringList{eBankingPage});
    EXPECT_EQ(
        pageLine(page(port, eBankingPage.mid(static_cast<qsizetype>(base.size())).toStdString()),
                 "result"),
        "accepted");

    EXPECT_EQ(homeTitle, demoTitle);
    EXPECT_EQ(homeCommands, (std::vector<int>{menucommand::applications, menucommand::settings,
                                              menucommand::info}));
    EXPECT_EQ(server.stop(SIGTERM), 0);
}

} // namespace
} // namespace velotrix
