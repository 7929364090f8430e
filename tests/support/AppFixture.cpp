/*
 * Lays out a throwaway installation on disk and starts an Application on it, all in the
 * constructor. The files and the token store are written first and the Application is made last,
 * so that it finds everything in place. A step that fails calls note() and the constructor goes on
 * with the next, so one run can report several problems; only missing temporary directories end it
 * at once. The free helpers just return false and leave the note to their callers.
 */
#include "AppFixture.h"

#include "platform/SettingsFile.h"
#include "provider/DemoToken.h"
#include "provider/OfflineMinter.h"
#include "provider/StaticVectorBuilder.h"
#include "store/TokenOperations.h"
#include "store/TokenStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velotrix::test {

namespace {

// Fixed minting entropy: the same token in every run.
constexpr provider::MintingEntropy fixtureEntropy = {
    0x21, 0x43, 0x65, 0x87, 0xA9, 0xCB, 0xED, 0x0F, 0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87};

// Well formed, but the DTD knows no such element.
constexpr char notValidProfile[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<VelotrixCustomization><VELOTRIX><Unknown/></VELOTRIX>"
                                   "</VelotrixCustomization>\n";
// The root element is never closed, so parsing itself fails, whereas the profile above parses and
// fails only against the DTD.
constexpr char notWellFormedProfile[] = "<?xml version=\"1.0\"?>\n<VelotrixCustomization>\n";
// An unclosed group header: QSettings cannot parse it.
constexpr char brokenStoreText[] = "[rsHttp\nSV=ABCD\n";

// Creates missing parent directories, then replaces any existing file. write() returns the number
// of bytes taken or -1, so the comparison catches a short write as well as an error, and empty
// content passes as 0 == 0.
bool writeBytes(const QString& path, const QByteArray& content) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

bool copyFile(const QString& from, const QString& to) {
    QFile source(from);
    return source.open(QIODevice::ReadOnly) && writeBytes(to, source.readAll());
}

} // namespace

AppFixture::AppFixture(AppSetup setup) : m_setup(std::move(setup)) {
    // Returning here leaves m_app null, so a test has to check ready() before it calls app().
    if (!m_appDir.isValid() || !m_storeDir.isValid()) {
        note(QStringLiteral("no temporary directory"));
        return;
    }
    if (m_setup.writeSettings) {
        const QByteArray settings =
            "defaultKey=" + m_setup.providerKey.toLocal8Bit() +
            "\r\ndefaultPath=" + m_setup.defaultProfileAddress.toLocal8Bit();
        if (!writeFile(QString::fromLatin1(settingsFileName), settings))
            note(QStringLiteral("settings file not written"));
    }
    installProfile();
    if (m_setup.agreement && !writeFile(QStringLiteral("eula.txt"), m_setup.agreementText))
        note(QStringLiteral("agreement not written"));
    if (m_setup.firstRun && !writeFile(QString::fromLatin1(firstRunMarkerName), {}))
        note(QStringLiteral("first-run marker not written"));
    writeStore();

    // The this-> is needed because the new variable hides the member function of the same name
    // within its own initializer.
    ApplicationOptions options = this->options();
    m_app = std::make_unique<Application>(std::move(options), m_clipboard, m_opener);
    if (m_setup.prepare && !m_app->prepare())
        note(QStringLiteral("prepare() refused: ") + m_app->lockMessage());
}

// Members are destroyed in reverse order of declaration: m_app, the last one, goes before the
// clipboard and link opener it was given and before both temporary directories are removed.
AppFixture::~AppFixture() = default;

ApplicationOptions AppFixture::options() const {
    ApplicationOptions options{AppDirectory(m_appDir.path()), m_setup.clientSize,
                               m_storeDir.path()};
    return options;
}

QString AppFixture::filePath(const QString& relative) const {
    return AppDirectory(m_appDir.path()).filePath(relative);
}

QString AppFixture::storeFilePath() const {
    return m_storeDir.filePath(QStringLiteral("Karvo/") + m_setup.providerKey +
                               QStringLiteral(".conf"));
}

QString AppFixture::firstRunMarkerPath() const {
    return filePath(QString::fromLatin1(firstRunMarkerName));
}

bool AppFixture::writeFile(const QString& relative, const QByteArray& content) {
    return writeBytes(filePath(relative), content);
}

QString AppFixture::sourceFile(const QString& relative) {
    return QStringLiteral(VELOTRIX_SOURCE_DIR "/") + relative;
}

// A single note makes ready() false. Two failed steps read, for example, "settings file not
// written; agreement not written".
void AppFixture::note(const QString& problem) {
    if (!m_problem.isEmpty())
        m_problem += QStringLiteral("; ");
    m_problem += problem;
}

void AppFixture::installProfile() {
    if (!copyFile(sourceFile(QStringLiteral("resources/velotrix.dtd")),
                  filePath(QStringLiteral("xml/velotrix.dtd"))))
        note(QStringLiteral("DTD not copied"));
    const QString target = filePath(QStringLiteral("xml/VELOTRIX.xml"));
    // Stays true for None, where having no file is the wanted outcome and not a failure.
    bool written = true;
    switch (m_setup.profile) {
    case Profile::Demo:
        written = copyFile(sourceFile(QStringLiteral("resources/VELOTRIX.xml")), target);
        break;
    case Profile::Minimal:
        written = copyFile(sourceFile(QStringLiteral("resources/minimal/VELOTRIX.xml")), target);
        break;
    case Profile::None:
        break;
    case Profile::NotValid:
        written = writeBytes(target, notValidProfile);
        break;
    case Profile::NotWellFormed:
        written = writeBytes(target, notWellFormedProfile);
        break;
    }
    if (!written)
        note(QStringLiteral("profile not installed"));
}

void AppFixture::writeStore() {
    // A broken store wins over activatedToken: with both set, no token is minted and token() stays
    // empty.
    if (m_setup.brokenStore) {
        if (!writeBytes(storeFilePath(), brokenStoreText))
            note(QStringLiteral("broken store not written"));
        return;
    }
    if (m_setup.activatedToken)
        activateToken();
}

// Each stage needs the result of the one before, so the first failure ends the activation, while
// the constructor still goes on to make the Application.
void AppFixture::activateToken() {
    const provider::BuiltStaticVector built =
        provider::buildStaticVector(provider::demoTokenParams());
    if (built.code != 0) {
        note(QStringLiteral("demo token type not built: %1").arg(built.code));
        return;
    }
    const provider::OfflineActivation minted =
        provider::mintOfflineActivation(built.sv, fixtureTokenSerial, fixtureEntropy);
    if (minted.code != 0) {
        note(QStringLiteral("demo token not minted: %1").arg(minted.code));
        return;
    }
    // Filled before the store is touched, so after a failed activation token() can hold values
    // that the store does not; ready() is false then.
    m_token.sv = built.sv;
    m_token.secret = minted.tokenSecret;
    m_token.svText = QString::fromStdString(minted.svText);
    m_token.serial = QString::fromStdString(minted.serial);
    m_token.code1 = QString::fromStdString(minted.code1);
    m_token.code2 = QString::fromStdString(minted.code2);
    m_token.password = m_setup.tokenPassword;

    // Its own store object, released before the Application locks and loads the same file.
    TokenStore store(m_setup.providerKey, m_storeDir.path());
    // The order in this condition matters: load() runs only once the lock is held.
    if (store.lock() != LockStatus::Acquired || !store.load()) {
        note(QStringLiteral("token store not opened"));
        return;
    }
    TokenOperations operations(store);
    const int result = operations.activateOffline(m_token.svText, m_token.serial, m_token.code1,
                                                  m_token.code2, m_token.password);
    if (result != 0)
        note(QStringLiteral("demo token not activated: %1").arg(result));
}

} // namespace velotrix::test
