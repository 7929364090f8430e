// The customize screen and the download screen through the real modal stack, against a
// customization host on 127.0.0.1: what the user sees after each kind of download and what
// the download leaves in the application directory and the running application.
#include "screens/customize/CustomizeView.h"

#include "AppFixture.h"
#include "ProfileServer.h"
#include "ScreenDriver.h"
#include "TestProfile.h"
#include "online/download/DownloadMessages.h"
#include "screens/ResultView.h"
#include "screens/startup/StartupRun.h"
#include "shell/Application.h"
#include "store/TokenSettings.h"
#include "store/TokenStore.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMap>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace velotrix::test {
namespace {

using Ended = ScreenDriver::Ended;

// Has to be the very identifier in resources/VELOTRIX.xml, because one failure case searches for
// this text and replaces it.
constexpr char demoIdentifier[] = "DB15BCFEE00023557D9DD6B9812510B5C18F6E17";

// Every file below the application directory with its bytes.
QMap<QString, QByteArray> filesBelow(const QString& root) {
    // Keys are paths relative to the root, such as images/otp.png, so two snapshots can be
    // compared with ==. A directory shows up only through the files in it.
    QMap<QString, QByteArray> files;
    // Hidden files are included, so that a leftover with a hidden name also makes two snapshots
    // differ.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A file that cannot be opened stays in the map with "?" as its content, so its name still
        // counts in a comparison.
        files.insert(QDir(root).relativeFilePath(path),
                     file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?"));
    }
    return files;
}

// Holds plain copies of everything worth checking, so the tests can look at it after the view and
// the driver are gone.
struct Outcome {
    // Remains -1 until exec() has returned.
    int code = -1; // of the customize screen
    QString label; // of the message shown after the download, if any
    QString value;
    // In the order the screens ended, so inner screens come before the customize screen.
    std::vector<Ended> ended;
    QStringList failures;
    QStringList requested; // paths the server was asked for
};

// Types address on the customize screen, presses Next, runs downloadStep on the download
// screen, reads the message (when one comes) and closes it with its only key; then leaves
// the customize screen with Exit (when leave) unless it ended by itself.
Outcome runCustomize(
    AppFixture& fixture, const ProfileServer& server, const QString& address, bool messageExpected,
    ScreenDriver::Step downloadStep = [](ScreenBase&) {}, bool leave = true) {
    // The steps below write into this object or read the parameters by reference. That works
    // because they run inside exec(), before this function returns.
    Outcome outcome;
    ScreenDriver driver;
    driver.expect(ScreenId::CustomizeView, [&](ScreenBase& screen) {
        // Replaces the preset default address as a whole instead of adding to it.
        ScreenDriver::control<QLineEdit>(screen, customizecontrol::address)->setText(address);
        // Returns only when the download screen, and the message if there is one, have closed
        // again, because both run inside this key press.
        ScreenDriver::pressSoftKey(screen, 1);
        // After a success the customize screen has ended by itself and is no longer visible, so
        // Exit is pressed only when it stayed open.
        if (leave && screen.isVisible()) {
            ScreenDriver::pressSoftKey(screen, 0);
        }
    });
    // The default step does nothing, which lets the download run to its own end. Tests that
    // interrupt the download pass a step of their own.
    driver.expectWaiting(ScreenId::CustomizationDownloadView, std::move(downloadStep));
    // An interrupted download shows no message, so no step is registered for one in that case.
    if (messageExpected) {
        driver.expect(ScreenId::ResultView, [&](ScreenBase& screen) {
            outcome.label = ScreenDriver::textOf(screen, resultcontrol::label);
            outcome.value = ScreenDriver::textOf(screen, resultcontrol::value);
            ScreenDriver::pressSoftKey(screen, 0);
        });
    }
    // Constructed after all steps are registered, since exec() starts the whole chain.
    CustomizeView view(fixture.app());
    outcome.code = view.exec();
    outcome.ended = driver.ended();
    outcome.failures = driver.failures();
    for (const std::string& path : server.requested()) {
        outcome.requested.append(QString::fromStdString(path));
    }
    return outcome;
}

// Brings together the local server, an application and the demo profile. Tests build their
// documents as changed copies of that profile, so a single difference decides the outcome.
class CustomizeViewTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listening());
        ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();
        // An empty text means the profile could not be read, and changing it would give
        // meaningless documents.
        ASSERT_FALSE(demo.empty());
    }

    QString address(const char* path = "/VELOTRIX.xml") const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.port()).arg(QLatin1String(path));
    }

    ProfileServer server;
    // The default address differs from the one address() gives, so a test can tell the preset from
    // a typed address.
    AppFixture fixture{AppSetup{.defaultProfileAddress = QStringLiteral("http://127.0.0.1:1/p")}};
    const std::string demo = sourceText(QStringLiteral("resources/VELOTRIX.xml"));
};

// Leaves at once through the left key, without any download. The texts are read inside the step,
// while the screen exists, and compared afterwards.
TEST_F(CustomizeViewTest, OpensWithTheDefaultAddressAndExitLeavesTheApplication) {
    ScreenDriver driver;
    QString prompt;
    QString preset;
    driver.expect(ScreenId::CustomizeView, [&](ScreenBase& screen) {
        prompt = ScreenDriver::textOf(screen, customizecontrol::prompt);
        preset = ScreenDriver::textOf(screen, customizecontrol::address);
        ScreenDriver::pressSoftKey(screen, 0);
    });
    CustomizeView view(fixture.app());
    EXPECT_EQ(view.exec(), endcode::exit);
    EXPECT_EQ(prompt, QStringLiteral("Enter URL"));
    EXPECT_EQ(preset, QStringLiteral("http://127.0.0.1:1/p"));
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
}

TEST_F(CustomizeViewTest, SuccessfulDownloadReplacesDocumentAndImages) {
    // Changes the title and refers to three pictures, which makes the new document distinguishable
    // from the demo both on disk and in the running application.
    const std::string document =
        withImages(replaced(demo, "<PlainText>Velotrix Demo</PlainText>",
                            "<PlainText>Downloaded Bank</PlainText>"),
                   {{ImageKey::VelotrixViewImageOTP, "/img/otp.png"},
                    {ImageKey::DefaultBackground, "/img/back.png"},
                    {ImageKey::VelotrixSettingsViewImageCustomize, "/img/customize.png"}},
                   "127.0.0.1", server.port());
    server.serve("/VELOTRIX.xml", document);
    server.serve("/img/otp.png", pngPicture(Qt::red));
    server.serve("/img/back.png", pngPicture(Qt::blue, 30));
    // Served although no request for it is expected. If the application asked for it, the list of
    // requests below would show it.
    server.serve("/img/customize.png", pngPicture(Qt::green));
    // An older green picture already lies under the target name, so finding red afterwards proves
    // a replacement and not just a first installation.
    ASSERT_TRUE(fixture.writeFile(QStringLiteral("images/otp.png"),
                                  QByteArray::fromStdString(pngPicture(Qt::green))));

    const Outcome outcome = runCustomize(fixture, server, address(), true);

    EXPECT_TRUE(outcome.failures.isEmpty()) << outcome.failures.join(u'\n').toStdString();
    EXPECT_EQ(outcome.code, endcode::done);
    EXPECT_EQ(outcome.value, QStringLiteral("Customization done"));
    // The download ends first, then the message, and last the customize screen, which closes by
    // itself after a success.
    EXPECT_EQ(outcome.ended, (std::vector<Ended>{{ScreenId::CustomizationDownloadView, 2},
                                                 {ScreenId::ResultView, 2},
                                                 {ScreenId::CustomizeView, 2}}));
    EXPECT_EQ(outcome.requested,
              QStringList({QStringLiteral("/VELOTRIX.xml"), QStringLiteral("/img/back.png"),
                           QStringLiteral("/img/otp.png")}));

    const QMap<QString, QByteArray> files = filesBelow(fixture.appDir());
    // The installed document must equal the served one byte for byte, not merely in meaning.
    EXPECT_EQ(files.value(QStringLiteral("xml/VELOTRIX.xml")).toStdString(), document);
    EXPECT_EQ(QImage::fromData(files.value(QStringLiteral("images/otp.png"))).pixelColor(0, 0),
              QColor(Qt::red));
    // The background was served 30 pixels wide, so the width identifies the picture.
    EXPECT_EQ(QImage::fromData(files.value(QStringLiteral("images/back.png"))).width(), 30);
    // None of the working names used during the installation may remain, neither new files nor
    // backups nor temporary ones. The name "customize" covers the picture that should not have
    // been fetched.
    for (const QString& name : files.keys()) {
        EXPECT_FALSE(
            name.endsWith(QStringLiteral(".new")) || name.endsWith(QStringLiteral(".sav")) ||
            name.endsWith(QStringLiteral(".old")) || name.contains(QStringLiteral("tmp_")) ||
            name.contains(QStringLiteral("customize")))
            << name.toStdString();
    }
    // Read from the running application without a restart, so the download must have replaced the
    // document in memory too.
    EXPECT_EQ(fixture.app().catalogue().text(TextKey::VelotrixTitle),
              QStringLiteral("Downloaded Bank"));
    // The catalogue keeps the path as the server knows it, while the file itself lies under images
    // in the application directory.
    EXPECT_EQ(fixture.app().catalogue().image(ImageKey::VelotrixViewImageOTP).path,
              QStringLiteral("/img/otp.png"));
}

// The way to download the profile again (README): remove the installed document; the next
// start offers the customize screen with the default address, the download installs the
// profile, and the activated token is still there.
TEST(CustomizeAgainTest, RemovingTheInstalledDocumentOffersTheDownloadAtTheNextStart) {
    // Comes before the application because its port is part of the default address given to the
    // fixture.
    ProfileServer server;
    ASSERT_TRUE(server.listening());
    const std::string demo = sourceText(QStringLiteral("resources/VELOTRIX.xml"));
    server.serve("/profile/VELOTRIX.xml", demo);
    const QString address =
        QStringLiteral("http://127.0.0.1:%1/profile/VELOTRIX.xml").arg(server.port());
    // This test sets up its own application, since it needs an activated token and a default
    // address that leads to the real server.
    AppFixture fixture(
        {.defaultProfileAddress = address, .activatedToken = true, .prepare = false});
    ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();
    const QString installed = fixture.filePath(QStringLiteral("xml/VELOTRIX.xml"));
    // The removal has to succeed. With the document still installed, the start would have no
    // reason to offer the customize screen.
    ASSERT_TRUE(QFile::remove(installed));

    ScreenDriver driver;
    QString preset;
    // Lists the screens of a whole start in order: startup, customize, download, message and home.
    driver.expect(ScreenId::StartupView, [](ScreenBase&) {})
        .expect(ScreenId::CustomizeView,
                [&](ScreenBase& screen) {
                    preset = ScreenDriver::textOf(screen, customizecontrol::address);
                    // Next is pressed without typing, so the download can only work if the preset
                    // address is the right one.
                    ScreenDriver::pressSoftKey(screen, 1);
                })
        .expectWaiting(ScreenId::CustomizationDownloadView, [](ScreenBase&) {})
        .expectAndPress(ScreenId::ResultView, 0)
        .expect(ScreenId::TabBarView, [](ScreenBase& home) { home.endScreen(endcode::left); });
    // Takes the place of the home screen with a bare screen that carries the same id. The driver
    // recognises it by that id and ends it, which lets the start run through to its exit code.
    const auto homeStandIn = [](Application& app, QWidget* parent) {
        ScreenBase home(ScreenId::TabBarView, app.screenEnvironment(), parent);
        return home.exec();
    };
    EXPECT_EQ(startApplication(fixture.app(), homeStandIn), startupExitCode);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
    EXPECT_EQ(preset, address);
    QFile file(installed);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The downloaded profile has taken the place of the removed file, with the same bytes.
    EXPECT_EQ(file.readAll().toStdString(), demo);
    // Installing a profile must not touch the token store, so the activated token needs no new
    // activation.
    EXPECT_FALSE(fixture.app().tokenStore().settings().needsActivation());
}

struct FailureCase {
    // Becomes part of the test's name, so GoogleTest needs it to be unique and made of letters,
    // digits or underscores.
    const char* name;
    // Serves what the case needs and gives the address to type; the port is the server's.
    std::function<QString(ProfileServer&, const std::string& demo, const QString& address,
                          AppFixture&)>
        prepare;
    // The exact text expected in the label of the message screen, line breaks included.
    std::string message;
};

// Publishes the document and hands back the address to type, so most cases fit in one statement.
// The address need not lead to the server, which the cases with a bad port make use of.
QString serving(ProfileServer& server, const QString& address, const std::string& document) {
    server.serve("/VELOTRIX.xml", document);
    return address;
}

std::string withStaticVector(const std::string& demo, const std::string& vector) {
    // The position just behind the opening tag: a tag found at 100 gives 114, as it is 14
    // characters long. Both tags must be present in the text.
    const std::size_t open = demo.find("<StaticVector>") + std::string("<StaticVector>").size();
    std::string changed = demo;
    // The length is the distance from there to the closing tag, so the tags stay and only the text
    // between them changes. The positions found in demo are valid here because changed is still an
    // identical copy.
    changed.replace(open, demo.find("</StaticVector>") - open, vector);
    return changed;
}

// Two pictures are referred to, and the icon is fetched first. The cases serve a good icon and let
// the second picture fail, so there is already a finished download to clear away.
std::string oneImage(const std::string& demo, int port) {
    return withImages(demo,
                      {{ImageKey::VelotrixIcon, "/img/icon.png"},
                       {ImageKey::VelotrixViewImageOTP, "/img/otp.png"}},
                      "127.0.0.1", port);
}

const FailureCase failureCases[] = {
    {"DocumentNotFound",
     [](ProfileServer&, const std::string&, const QString& address, AppFixture&) {
         // Nothing is served, so the server has no document to give for this address.
         return address;
     },
     downloadmessage::documentStatus},
    {"ImageNotFound",
     [](ProfileServer& server, const std::string& demo, const QString& address, AppFixture&) {
         // The icon is available but otp.png is not, which makes the second picture fail after the
         // first has arrived.
         server.serve("/img/icon.png", pngPicture(Qt::red));
         return serving(server, address, oneImage(demo, server.port()));
     },
     downloadmessage::imageStatus},
    {"ImageNotAPicture",
     [](ProfileServer& server, const std::string& demo, const QString& address, AppFixture&) {
         server.serve("/img/icon.png", pngPicture(Qt::red));
         // Starts like a GIF file but holds no picture data, so the content has to be decoded to
         // be refused.
         server.serve("/img/otp.png", "GIF89a but not really");
         return serving(server, address, oneImage(demo, server.port()));
     },
     downloadmessage::imageFormat},
    {"PortWithLetter",
     [](ProfileServer& server, const std::string& demo, const QString&, AppFixture&) {
         // The document itself is good, which leaves the letter in the port as the one cause of
         // failure.
         return serving(server, QStringLiteral("http://127.0.0.1:80a/VELOTRIX.xml"), demo);
     },
     downloadmessage::badAddress},
    {"PortOfSixDigits",
     [](ProfileServer& server, const std::string& demo, const QString&, AppFixture&) {
         // Six digits are more than a port can have, as the highest one is 65535.
         return serving(server, QStringLiteral("http://127.0.0.1:123456/VELOTRIX.xml"), demo);
     },
     downloadmessage::badAddress},
    {"EmptyAddress",
     [](ProfileServer&, const std::string&, const QString&, AppFixture&) { return QString(); },
     "Failed to connect server.\n"},
    {"NotWellFormed",
     [](ProfileServer& server, const std::string& demo, const QString& address, AppFixture&) {
         // Cutting the text in half leaves elements without their closing tags.
         return serving(server, address, demo.substr(0, demo.size() / 2));
     },
     "Failed to load customization. XML file is not well formed."},
    {"TargetNotSupported",
     [](ProfileServer& server, const std::string& demo, const QString& address, AppFixture&) {
         return serving(server, address,
                        replaced(demo, "targetOS=\"multiOS\"", "targetOS=\"WINMOBILE\""));
     },
     "The target operating system of the description file (XML) is not supported."},
    {"VersionTooHigh",
     [](ProfileServer& server, const std::string& demo, const QString& address, AppFixture&) {
         // Only the last digit rises, from 3.0.2 to 3.0.3, so even the smallest step above the
         // supported version must be refused.
         return serving(server, address,
                        replaced(demo, "dtdVersion=\"3.0.2\"", "dtdVersion=\"3.0.3\""));
     },
     "The version requested in the description file is higher than the version of the "
     "application. Please look for updates of the application. If this does not solve the "
     "problem, contact the supplier of this file."},
    {"NotValid",
     [](ProfileServer& server, const std::string& demo, const QString& address, AppFixture&) {
         // The text stays well formed, but an element that the format does not know precedes the
         // identifier. This separates the validity check from the check for well-formed XML.
         return serving(server, address, replaced(demo, "<VELOTRIXID>", "<Unknown/><VELOTRIXID>"));
     },
     "Failed to load customization. XML file is not valid."},
    {"StaticVectorLength",
     [](ProfileServer& server, const std::string& demo, const QString& address, AppFixture&) {
         // The digits at the start change while the rest of the vector stays as it is, and that
         // alone must give the length message.
         return serving(server, address, replaced(demo, "<StaticVector>38", "<StaticVector>39"));
     },
     "Failed to load customization. Static vector length is wrong."},
    {"StaticVectorNotHexadecimal",
     [](ProfileServer& server, const std::string& demo, const QString& address, AppFixture&) {
         // One lower-case c is enough: only upper-case letters count as hexadecimal here.
         return serving(server, address,
                        replaced(demo, "<StaticVector>3803564C", "<StaticVector>3803564c"));
     },
     "Failed to load customization. Static vector is not hexadecimal."},
    {"StaticVectorEmpty",
     [](ProfileServer& server, const std::string& demo, const QString& address, AppFixture&) {
         return serving(server, address, withStaticVector(demo, ""));
     },
     "Failed to load customization. Static vector is empty."},
    {"IdentifierNotForThisHost",
     [](ProfileServer& server, const std::string& demo, const QString& address, AppFixture&) {
         std::string other = demoIdentifier;
         // Changes the last character from 7 to 8, so the identifier keeps its length and form but
         // no longer fits.
         other.back() = '8';
         return serving(server, address, replaced(demo, demoIdentifier, other));
     },
     "VELOTRIXID not correct. Please check your config file."},
    {"NothingListens",
     [](ProfileServer&, const std::string&, const QString&, AppFixture&) {
         // No server is expected on this port. The message names the host, unlike the one for an
         // empty address.
         return QStringLiteral("http://127.0.0.1:1/VELOTRIX.xml");
     },
     "Failed to connect server.\n127.0.0.1"},
    {"DownloadedDocumentCannotBeWritten",
     [](ProfileServer& server, const std::string& demo, const QString& address,
        AppFixture& fixture) {
         // Writing a file called keep turns the temporary document's name into a directory, so no
         // file can be opened under that name.
         fixture.writeFile(QStringLiteral("xml/tmp_VELOTRIX.xml/keep"), "x");
         return serving(server, address, demo);
     },
     downloadmessage::documentFile},
    {"ImageFileCannotBeCreated",
     [](ProfileServer& server, const std::string& demo, const QString& address,
        AppFixture& fixture) {
         // The same trick for a picture: the working name of otp.png is taken by a directory,
         // while the icon before it can still be stored.
         fixture.writeFile(QStringLiteral("images/otp.png.new/keep"), "x");
         server.serve("/img/icon.png", pngPicture(Qt::red));
         server.serve("/img/otp.png", pngPicture(Qt::red));
         return serving(server, address, oneImage(demo, server.port()));
     },
     downloadmessage::imageFile},
    {"InstalledDocumentCannotBeSetAside",
     [](ProfileServer& server, const std::string& demo, const QString& address,
        AppFixture& fixture) {
         // A directory with content under the backup's name cannot be made way for.
         fixture.writeFile(QStringLiteral("xml/VELOTRIX.xml.old/keep"), "x");
         // Both pictures arrive without trouble here, so the failure comes only at the
         // installation, when all downloads are already on disk.
         server.serve("/img/icon.png", pngPicture(Qt::red));
         server.serve("/img/otp.png", pngPicture(Qt::red));
         return serving(server, address, oneImage(demo, server.port()));
     },
     downloadmessage::cannotSetAside},
};

class CustomizeFailureTest : public CustomizeViewTest,
                             public testing::WithParamInterface<FailureCase> {};

// Runs once for each entry of the table. Whatever the cause, the user must see the matching
// message, and both the files and the document in memory must be the same as before.
TEST_P(CustomizeFailureTest, FailureIsShownAndNothingChanges) {
    const FailureCase& c = GetParam();
    // Must run before the snapshot, because some cases create obstacles in the application
    // directory that belong to the state to be kept.
    const QString typed = c.prepare(server, demo, address(), fixture);
    const QMap<QString, QByteArray> before = filesBelow(fixture.appDir());
    // Taken as a copy, so that it cannot change together with the running application's document.
    const CustomizationDocument document = fixture.app().document();

    const Outcome outcome = runCustomize(fixture, server, typed, true);

    EXPECT_TRUE(outcome.failures.isEmpty()) << outcome.failures.join(u'\n').toStdString();
    EXPECT_EQ(outcome.label.toStdString(), c.message);
    // After a failure the message ends with 1 instead of the 2 seen after a success. The customize
    // screen then stays open for another try, and the 4 comes from pressing Exit.
    EXPECT_EQ(outcome.ended, (std::vector<Ended>{{ScreenId::CustomizationDownloadView, 2},
                                                 {ScreenId::ResultView, 1},
                                                 {ScreenId::CustomizeView, 4}}));
    // Covers pictures that had already arrived too: they must be gone again when a later step
    // fails.
    EXPECT_EQ(filesBelow(fixture.appDir()), before);
    EXPECT_TRUE(fixture.app().document() == document);
    // A malformed address has to be refused before anything is sent.
    if (c.message == downloadmessage::badAddress) {
        EXPECT_TRUE(outcome.requested.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Downloads, CustomizeFailureTest, testing::ValuesIn(failureCases),
                         [](const testing::TestParamInfo<FailureCase>& param) {
                             return std::string(param.param.name);
                         });

struct InterruptCase {
    const char* name;
    // A plain function pointer is enough because the interrupts in the table capture nothing.
    void (*interrupt)(ScreenBase& download);
    // False where the interrupt closes the customize screen as well, since there is no key left to
    // press then.
    bool leave; // Exit on the customize screen afterwards
    std::vector<Ended> ended;
};

// Back ends only the download and returns to the customize screen, which is then left with Exit
// (4). A close request ends both screens with 5.
const InterruptCase interruptCases[] = {
    {"Back",
     [](ScreenBase& download) { ScreenDriver::pressSoftKey(download, 0); },
     true,
     {{ScreenId::CustomizationDownloadView, 1}, {ScreenId::CustomizeView, 4}}},
    {"ClosedBySystem",
     [](ScreenBase&) { ScreenDriver::closeAll(); },
     false,
     {{ScreenId::CustomizationDownloadView, 5}, {ScreenId::CustomizeView, 5}}},
};

class CustomizeInterruptTest : public CustomizeViewTest,
                               public testing::WithParamInterface<InterruptCase> {};

// Stops the download at a known point, with one picture stored and the next one outstanding, and
// checks that the stored part is taken back.
TEST_P(CustomizeInterruptTest, WhileAnImageIsPendingLeavesEverythingAsBefore) {
    server.serve("/VELOTRIX.xml", oneImage(demo, server.port()));
    server.serve("/img/icon.png", pngPicture(Qt::red));
    server.serve("/img/otp.png", pngPicture(Qt::red));
    // Set before the run, so the answer for this picture is held back and the download cannot
    // finish ahead of the interrupt.
    server.hold("/img/otp.png");
    const QMap<QString, QByteArray> before = filesBelow(fixture.appDir());
    const CustomizationDocument document = fixture.app().document();
    bool downloadedBefore = false;

    const Outcome outcome = runCustomize(
        fixture, server, address(), false,
        [&](ScreenBase& screen) {
            // Asks with a wait of 0 and leaves the waiting to qWaitFor, which keeps processing
            // events. Blocking here would also stop the download that runs in this event loop. The
            // limit is ten seconds.
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return server.waitForRequest("/img/otp.png", 0); }, 10000));
            // The first image is already waiting for its installation.
            downloadedBefore =
                QFile::exists(fixture.filePath(QStringLiteral("images/icon.png.new")));
            GetParam().interrupt(screen);
        },
        GetParam().leave);

    EXPECT_TRUE(outcome.failures.isEmpty()) << outcome.failures.join(u'\n').toStdString();
    // Without this the comparison below would prove little: there must have been a stored picture
    // for the interrupt to clear away.
    EXPECT_TRUE(downloadedBefore);
    EXPECT_EQ(outcome.ended, GetParam().ended);
    // The waiting icon.png.new has to be gone, as it was not in the first snapshot.
    EXPECT_EQ(filesBelow(fixture.appDir()), before);
    EXPECT_TRUE(fixture.app().document() == document);
}

INSTANTIATE_TEST_SUITE_P(Downloads, CustomizeInterruptTest, testing::ValuesIn(interruptCases),
                         [](const testing::TestParamInfo<InterruptCase>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
} // namespace velotrix::test
