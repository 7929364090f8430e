#include "ui/ImageInstall.h"

#include "ui/ImageFiles.h"

#include <QFile>
#include <QFileInfo>

namespace velotrix {

namespace {

bool exists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

ImageInstallOutcome installDownloadedImage(const AppDirectory& directory, const UrlSpec& image) {
    if (image.authority.isEmpty())
        return ImageInstallOutcome::NotDownloaded;
    const std::optional<QString> path = imagePath(directory, image);
    if (!path)
        return ImageInstallOutcome::NotDownloaded;
    const QString backup = *path + QLatin1String(backupSuffix);
    const QString downloaded = *path + QLatin1String(downloadedSuffix);

    // QFile::rename never replaces an existing target, so a stale backup stops the entry.
    bool backedUp = false;
    if (exists(*path)) {
        if (!QFile::rename(*path, backup))
            return ImageInstallOutcome::BackupFailed;
        backedUp = true;
    }
    if (QFile::rename(downloaded, *path)) {
        if (backedUp)
            QFile::remove(backup);
        return ImageInstallOutcome::Installed;
    }
    if (backedUp)
        QFile::rename(backup, *path);
    return ImageInstallOutcome::RolledBack;
}

void installDownloadedImages(const AppDirectory& directory, const CustomCatalog& catalogue) {
    for (int n = 0; n < CustomCatalog::imageCount; ++n) {
        const auto key = static_cast<ImageKey>(n);
        if (key == ImageKey::VelotrixSettingsViewImageCustomize)
            continue;
        installDownloadedImage(directory, catalogue.image(key));
    }
}

} // namespace velotrix
