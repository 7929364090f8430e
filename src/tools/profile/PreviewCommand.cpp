#include "Commands.h"
#include "DtdLocation.h"
#include "Output.h"
#include "PreviewScenes.h"
#include "ScratchAppDirectory.h"
#include "commandline/CommandLine.h"
#include "custom/CustomizationFiles.h"
#include "platform/Clipboard.h"
#include "platform/LinkOpener.h"
#include "provider/ActivationCode.h"
#include "provider/DemoToken.h"
#include "provider/Hex.h"
#include "provider/OfflineMinter.h"
#include "shell/Application.h"
#include "store/TokenOperations.h"
#include "ui/TitleBar.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

namespace velotrix::profile {

namespace {

// The handset's size and the smallest one the screens are laid out for.
constexpr QSize previewSizes[] = {defaultClientSize, {240, 320}};

QString sizeSuffix(QSize size) {
    return QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());
}

constexpr char previewProviderKey[] = "PREVIEW";
constexpr char previewSerial[] = "1234567";
constexpr char previewPassword[] = "1234";
constexpr char previewAgreement[] =
    "End-user agreement\r\n\r\nThe provider's agreement text is shown here, as it stands in "
    "eula.txt beside the application.\r\n";

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The files of an installation beside the profile: the settings file and an agreement text.
bool writeInstallation(const QString& appDir) {
    return writeFile(appDir + QStringLiteral("/Velotrix.ini"),
                     QByteArray("defaultKey=") + previewProviderKey +
                         "\r\ndefaultPath=http://127.0.0.1/VELOTRIX.xml") &&
           writeFile(appDir + QStringLiteral("/eula.txt"), previewAgreement);
}

// A token of the profile's type (the demo type when the profile has no usable static
// vector), activated offline in the scratch store, so that the token screens show their rows.
bool activatePreviewToken(const QString& appDir, const CustomizationDocument& document) {
    std::optional<provider::Vector> sv =
        provider::vectorFromText(document.offlineActivation.staticVector.toStdString());
    if (!sv) {
        const provider::BuiltStaticVector built =
            provider::buildStaticVector(provider::demoTokenParams());
        if (built.code != 0) {
            return false;
        }
        sv = built.sv;
    }
    const provider::OfflineActivation minted =
        provider::mintOfflineActivation(*sv, previewSerial, provider::MintingEntropy{});
    if (minted.code != 0) {
        return false;
    }
    TokenStore store(QString::fromLatin1(previewProviderKey), appDir + QStringLiteral("/config"));
    if (store.lock() != LockStatus::Acquired || !store.load()) {
        return false;
    }
    TokenOperations operations(store);
    return operations.activateOffline(
               QString::fromStdString(minted.svText), QString::fromStdString(minted.serial),
               QString::fromStdString(minted.code1), QString::fromStdString(minted.code2),
               QString::fromLatin1(previewPassword)) == 0;
}

// A screen that opens another one at once (a single news entry, a single activation mode)
// would wait for the user: every screen but the one being captured is closed as it comes up.
class OtherScreensCloser : public QObject {
public:
    explicit OtherScreensCloser(const ScreenBase*& captured) : m_captured(captured) {
        qApp->installEventFilter(this);
    }
    ~OtherScreensCloser() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* screen = qobject_cast<ScreenBase*>(watched);
            if (screen != nullptr && screen != m_captured) {
                QPointer<ScreenBase> other(screen);
                QTimer::singleShot(0, [other] {
                    if (ScreenBase* open = other.data()) {
                        open->done(endcode::closed);
                    }
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const ScreenBase*& m_captured;
};

bool savePicture(const QPixmap& picture, const QString& path) {
    if (!picture.save(path, "PNG")) {
        return false;
    }
    printValue("file", escapeValue(path.toStdString()));
    return true;
}

// What the command line asks for.
struct PreviewRequest {
    QString profile;
    QString outDir;
    QString dtd;
};

// The command line: one FILE, --out DIR and the DTD. EXIT_RAN, or the exit code of the usage
// or input error it printed.
int readRequest(const std::vector<std::string>& args, PreviewRequest& request) {
    std::string error;
    std::optional<tools::CommandLine> arguments =
        tools::CommandLine::parse(args, {"out", "dtd"}, error);
    if (!arguments) {
        return usageError(error);
    }
    if (arguments->positionals().size() != 1) {
        return usageError("preview needs one FILE");
    }
    const std::optional<std::string> out = arguments->option("out");
    if (!out || out->empty()) {
        return usageError("preview needs --out DIR, where the pictures are written");
    }
    std::optional<QString> dtd = dtdLocation(*arguments, error);
    if (!dtd) {
        return inputError(error);
    }
    request.profile = QString::fromStdString(arguments->positionals()[0]);
    request.outDir = QString::fromStdString(*out);
    request.dtd = *dtd;
    return EXIT_RAN;
}

// The profile and its images in a scratch application directory, loaded as the application
// loads it, with the settings file, the agreement and an activated token beside it; and the
// output folder. EXIT_RAN, or the exit code of the error it printed.
int prepareInstallation(const PreviewRequest& request, std::optional<ScratchAppDirectory>& appDir) {
    QString copyError;
    appDir = ScratchAppDirectory::create(request.dtd, request.profile,
                                         QStringLiteral("VELOTRIX.xml"), copyError);
    if (!appDir ||
        !appDir->copyImages(QFileInfo(request.profile).absolutePath() + QStringLiteral("/images"),
                            copyError)) {
        return inputError(copyError.toStdString());
    }
    const InstalledCustomization installed = loadInstalled(appDir->path());
    if (installed.status != CustomizationStatus::Loaded) {
        return inputError(
            request.profile.toStdString() + ": " +
            (installed.status == CustomizationStatus::NotValid
                 ? std::string(customizationNotValidMessage)
                 : std::string("not readable or not well-formed XML")) +
            (installed.detail.isEmpty() ? "" : " (" + installed.detail.toStdString() + ")"));
    }
    if (!QDir().mkpath(request.outDir)) {
        return inputError("cannot create " + request.outDir.toStdString());
    }
    if (!writeInstallation(appDir->path()) ||
        !activatePreviewToken(appDir->path(), installed.document)) {
        return inputError("cannot prepare a token for the preview");
    }
    return EXIT_RAN;
}

// One picture of every scene, and of the first title bar, at the application's size; each
// picture is counted in written. EXIT_RAN, or the exit code of the error it printed.
int captureScenes(Application& app, const std::vector<PreviewScene>& scenes, QSize size,
                  const QString& outDir, const ScreenBase*& captured, int& written) {
    bool titleWritten = false;
    for (const PreviewScene& scene : scenes) {
        std::unique_ptr<ScreenBase> screen = scene.make(app);
        captured = screen.get();
        screen->show();
        QApplication::processEvents();
        const QString path = outDir + QLatin1Char('/') + scene.name + sizeSuffix(size);
        if (!savePicture(screen->grab(), path)) {
            return inputError("cannot write " + path.toStdString());
        }
        ++written;
        if (!titleWritten) {
            if (auto* title = screen->findChild<TitleBar*>()) {
                const QString titlePath = outDir + QStringLiteral("/TitleBar") + sizeSuffix(size);
                if (!savePicture(title->grab(), titlePath)) {
                    return inputError("cannot write " + titlePath.toStdString());
                }
                ++written;
                titleWritten = true;
            }
        }
        screen->hide();
        captured = nullptr;
    }
    return EXIT_RAN;
}

} // namespace

int runPreview(const std::vector<std::string>& args) {
    PreviewRequest request;
    if (const int code = readRequest(args, request); code != EXIT_RAN) {
        return code;
    }
    std::optional<ScratchAppDirectory> appDir;
    if (const int code = prepareInstallation(request, appDir); code != EXIT_RAN) {
        return code;
    }
    const std::vector<PreviewScene> scenes = previewScenes();
    RecordingClipboard clipboard;
    RecordingLinkOpener opener;
    const ScreenBase* captured = nullptr;
    const OtherScreensCloser closer(captured);
    int written = 0;
    for (const QSize size : previewSizes) {
        // The section fonts scale with the width, so each size gets its own application.
        Application app(
            {AppDirectory(appDir->path()), size, appDir->path() + QStringLiteral("/config")},
            clipboard, opener);
        if (!app.prepare()) {
            return inputError("cannot open the preview's token store: " +
                              app.lockMessage().toStdString());
        }
        if (const int code = captureScenes(app, scenes, size, request.outDir, captured, written);
            code != EXIT_RAN) {
            return code;
        }
    }
    printValue("pictures", std::to_string(written));
    return EXIT_RAN;
}

} // namespace velotrix::profile
