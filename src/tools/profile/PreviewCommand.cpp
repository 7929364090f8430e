#include "CommandLine.h"
#include "Commands.h"
#include "DtdLocation.h"
#include "Output.h"
#include "PreviewScenes.h"
#include "ScratchAppDirectory.h"
#include "custom/CustomizationFiles.h"
#include "ui/BuiltinPictures.h"
#include "ui/TitleBar.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>

namespace velotrix::profile {

namespace {

// The handset's size and the smallest one the screens are laid out for.
constexpr QSize previewSizes[] = {defaultClientSize, {240, 320}};

QString sizeSuffix(QSize size) {
    return QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());
}

bool savePicture(const QPixmap& picture, const QString& path) {
    if (!picture.save(path, "PNG")) {
        return false;
    }
    printValue("file", escapeValue(path.toStdString()));
    return true;
}

} // namespace

int runPreview(const std::vector<std::string>& args) {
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

    const QString profile = QString::fromStdString(arguments->positionals()[0]);
    QString copyError;
    std::optional<ScratchAppDirectory> appDir =
        ScratchAppDirectory::create(*dtd, profile, QStringLiteral("VELOTRIX.xml"), copyError);
    if (!appDir || !appDir->copyImages(
                       QFileInfo(profile).absolutePath() + QStringLiteral("/images"), copyError)) {
        return inputError(copyError.toStdString());
    }
    const InstalledCustomization installed = loadInstalled(appDir->path());
    if (installed.status != CustomizationStatus::Loaded) {
        return inputError(
            profile.toStdString() + ": " +
            (installed.status == CustomizationStatus::NotValid
                 ? std::string(customizationNotValidMessage)
                 : std::string("not readable or not well-formed XML")) +
            (installed.detail.isEmpty() ? "" : " (" + installed.detail.toStdString() + ")"));
    }

    const QString outDir = QString::fromStdString(*out);
    if (!QDir().mkpath(outDir)) {
        return inputError("cannot create " + *out);
    }
    const std::vector<PreviewScene> scenes = previewScenes();
    int written = 0;
    for (const QSize size : previewSizes) {
        // The section fonts scale with the width, so each size gets its own cache.
        StyleCache styles(installed.document.catalog);
        const ScreenEnvironment env{installed.document.catalog, styles,
                                    AppDirectory(appDir->path()), size, builtinPicture};
        bool titleWritten = false;
        for (const PreviewScene& scene : scenes) {
            std::unique_ptr<ScreenBase> screen = scene.make(env);
            screen->show();
            QApplication::processEvents();
            const QString base = outDir + QLatin1Char('/') + scene.name;
            if (!savePicture(screen->grab(), base + sizeSuffix(size))) {
                return inputError("cannot write " + (base + sizeSuffix(size)).toStdString());
            }
            ++written;
            if (!titleWritten) {
                if (auto* title = screen->findChild<TitleBar*>()) {
                    const QString path = outDir + QStringLiteral("/TitleBar") + sizeSuffix(size);
                    if (!savePicture(title->grab(), path)) {
                        return inputError("cannot write " + path.toStdString());
                    }
                    ++written;
                    titleWritten = true;
                }
            }
            screen->hide();
        }
    }
    printValue("pictures", std::to_string(written));
    return EXIT_RAN;
}

} // namespace velotrix::profile
