/*
 * Moves downloaded image files into place by deriving the three paths of an entry and handing them
 * to swapInFile, then translating its outcome. The catalogue loop visits entries independently and
 * folds their outcomes into one flag.
 */
#include "ui/ImageInstall.h"

#include "platform/FileSwap.h"
#include "ui/ImageFiles.h"

namespace velotrix {

ImageInstallOutcome installDownloadedImage(const AppDirectory& directory, const UrlSpec& image) {
    if (image.authority.isEmpty())
        return ImageInstallOutcome::NotDownloaded;
    const std::optional<QString> path = imagePath(directory, image);
    if (!path)
        return ImageInstallOutcome::NotDownloaded;
    switch (swapInFile(*path, *path + QLatin1String(downloadedSuffix),
                       *path + QLatin1String(backupSuffix))) {
    case FileSwapOutcome::Replaced:
        return ImageInstallOutcome::Installed;
    case FileSwapOutcome::CannotSetAside:
        return ImageInstallOutcome::BackupFailed;
    // Leaves the switch for the shared return below, so an outcome outside the listed cases would
    // also be reported as RolledBack.
    case FileSwapOutcome::CannotReplace:
        break;
    }
    return ImageInstallOutcome::RolledBack;
}

bool installDownloadedImages(const AppDirectory& directory, const CustomCatalog& catalogue) {
    bool allInstalled = true;
    for (int n = 0; n < CustomCatalog::imageCount; ++n) {
        const auto key = static_cast<ImageKey>(n);
        if (key == ImageKey::VelotrixSettingsViewImageCustomize)
            continue;
        const ImageInstallOutcome outcome = installDownloadedImage(directory, catalogue.image(key));
        // The install runs before this line, since placing the call after && would skip the
        // remaining images once one had failed. NotDownloaded counts as success because there was
        // nothing to install.
        allInstalled = allInstalled && (outcome == ImageInstallOutcome::Installed ||
                                        outcome == ImageInstallOutcome::NotDownloaded);
    }
    return allInstalled;
}

} // namespace velotrix
