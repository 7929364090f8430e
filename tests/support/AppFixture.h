// A complete application for screen tests: a temporary application directory (settings file,
// customization profile with the DTD under xml/, optional agreement text and first-run
// marker), a token store in a temporary settings directory (optionally holding a minted,
// offline-activated demo token), and the Application over a recording clipboard and link
// opener. Nothing of the user's own configuration is read or written.
//
//     velotrix::test::AppFixture fixture;                       // demo profile, prepared
//     velotrix::test::AppFixture fixture({.activatedToken = true});
//     velotrix::test::AppFixture fixture({.profile = Profile::Minimal, .prepare = false});
//       (designated fields in their order of declaration in AppSetup)
//     ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString();
//     SomeView view(fixture.app());
//     fixture.clipboard().placed; fixture.linkOpener().requested; ...
//
// With activatedToken, token() gives the type (sv) and token secret for the provider's check of
// a computed code (provider/ResponseVerifier.h), and the password the screens must be given.
//
// The fixture needs a QApplication (the widget test main makes one) only for the screens it
// is used with; it builds everything in its constructor and removes both directories in its
// destructor. Set-up failures are collected in problem() rather than thrown, so that a test
// says what went wrong.
#pragma once

#include "platform/Clipboard.h"
#include "platform/LinkOpener.h"
#include "provider/Types.h"
#include "shell/Application.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace velotrix::test {

// The customization installed as xml/VELOTRIX.xml.
enum class Profile {
    Demo,          // resources/VELOTRIX.xml: every screen customized, offline and online on
    Minimal,       // resources/minimal/VELOTRIX.xml: only the identifier, all else defaults
    None,          // no file: customization status 2
    NotValid,      // well formed, fails the DTD: status 1
    NotWellFormed, // not XML: status 2
};

// The token minted for activatedToken: the demo token type, serial tokenSerial, activated
// offline with tokenPassword. svText is the static vector of the demo profile.
inline constexpr char fixtureTokenSerial[] = "1234567";
inline constexpr char fixtureTokenPassword[] = "1234";

struct FixtureToken {
    provider::Vector sv{};     // the token type, static secret in clear
    provider::Secret secret{}; // the token secret, for the provider's verification
    QString svText;
    QString serial; // the seven digits
    QString code1;
    QString code2; // empty: the demo token has a one-part code
    QString password;
};

struct AppSetup {
    Profile profile = Profile::Demo;
    // Velotrix.ini gets "defaultKey=<providerKey>\r\ndefaultPath=<defaultProfileAddress>" (no
    // line end after the address, which would otherwise keep a carriage return);
    // writeSettings false leaves no settings file at all.
    QString providerKey = QStringLiteral("FIXTURE");
    QString defaultProfileAddress{};
    bool writeSettings = true;
    // eula.txt with agreementText, or no agreement file.
    bool agreement = true;
    QByteArray agreementText = "End-user agreement of the test installation.\r\nRead it.\r\n";
    // The first-run marker tmp.txt: the agreement comes first at start-up.
    bool firstRun = false;
    // A store file that cannot be parsed: loading the store fails.
    bool brokenStore = false;
    // A demo token minted and activated offline in the store before the Application exists.
    bool activatedToken = false;
    QString tokenPassword = QString::fromLatin1(fixtureTokenPassword);
    QSize clientSize = defaultClientSize;
    // Whether the constructor runs Application::prepare() (the start-up steps before the
    // first screen); off for tests of prepare itself or of a second instance.
    bool prepare = true;
};

class AppFixture {
public:
    explicit AppFixture(AppSetup setup = {});
    ~AppFixture();
    AppFixture(const AppFixture&) = delete;
    AppFixture& operator=(const AppFixture&) = delete;

    // True when every set-up step worked (and prepare(), when asked for, returned true).
    bool ready() const { return m_problem.isEmpty(); }
    // What went wrong while setting up; empty when ready().
    const QString& problem() const { return m_problem; }

    Application& app() { return *m_app; }
    const AppSetup& setup() const { return m_setup; }
    // The options the Application was made with: the same directories for a second instance.
    ApplicationOptions options() const;

    RecordingClipboard& clipboard() { return m_clipboard; }
    RecordingLinkOpener& linkOpener() { return m_opener; }

    // The application directory and a file below it ("eula.txt", "xml/VELOTRIX.xml").
    QString appDir() const { return m_appDir.path(); }
    QString filePath(const QString& relative) const;
    // The directory that takes the place of the user's configuration directory.
    QString storeDirectory() const { return m_storeDir.path(); }
    // The store file of the provider key: <storeDirectory>/Karvo/<key>.conf.
    QString storeFilePath() const;
    QString firstRunMarkerPath() const;

    // The activated token; only meaningful with AppSetup::activatedToken.
    const FixtureToken& token() const { return m_token; }

    // Writes (replaces) a file below the application directory, creating its directories.
    bool writeFile(const QString& relative, const QByteArray& content);

    // A source file of the repository ("resources/VELOTRIX.xml").
    static QString sourceFile(const QString& relative);

private:
    void note(const QString& problem);
    void installProfile();
    void writeStore();
    void activateToken();

    AppSetup m_setup;
    QTemporaryDir m_appDir;
    QTemporaryDir m_storeDir;
    RecordingClipboard m_clipboard;
    RecordingLinkOpener m_opener;
    FixtureToken m_token;
    QString m_problem;
    std::unique_ptr<Application> m_app;
};

} // namespace velotrix::test
