/*
 * Carries out the download's installation steps by forwarding them to the image functions and the
 * application object, and keeps no state beyond the application reference.
 */
#include "screens/customize/ApplicationInstallation.h"

#include "shell/Application.h"
#include "ui/ImageFiles.h"
#include "ui/ImageInstall.h"

#include <utility>

namespace velotrix {

// The suffix is appended to the installed path, so a downloaded image lies beside its final file.
// An image without a path gives an empty result.
std::optional<QString> ApplicationInstallation::downloadedImageFile(const UrlSpec& image) const {
    const std::optional<QString> installed = imagePath(m_app.applicationDirectory(), image);
    if (!installed) {
        return std::nullopt;
    }
    return *installed + QLatin1String(downloadedSuffix);
}

bool ApplicationInstallation::isPicture(const QString& file) const {
    return decodePictureFile(file).has_value();
}

bool ApplicationInstallation::installImages(const CustomCatalog& catalogue) {
    return installDownloadedImages(m_app.applicationDirectory(), catalogue);
}

void ApplicationInstallation::takeDocument(CustomizationDocument document) {
    m_app.replaceDocument(std::move(document));
}

} // namespace velotrix
