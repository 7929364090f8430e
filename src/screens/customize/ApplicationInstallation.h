// The download's installation into the running application: image files below its
// application directory with their safe names, pictures as the image reader decodes them, and
// the accepted document taken by the application object.
#pragma once

#include "online/download/CustomizationDownload.h"

namespace velotrix {

class Application;

class ApplicationInstallation : public DownloadInstallation {
public:
    explicit ApplicationInstallation(Application& app) : m_app(app) {}

    std::optional<QString> downloadedImageFile(const UrlSpec& image) const override;
    bool isPicture(const QString& file) const override;
    bool installImages(const CustomCatalog& catalogue) override;
    void takeDocument(CustomizationDocument document) override;

private:
    Application& m_app;
};

} // namespace velotrix
