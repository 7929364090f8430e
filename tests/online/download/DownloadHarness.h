// The download without its screen: an application directory with the DTD and an installed
// document, an installation into it, and a run that drives the state machine to its end the
// way the download screen does (a poll every interval while a request is pending, each step
// at once).
#pragma once

#include "online/download/CustomizationDownload.h"

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>

namespace velotrix::test {

// A temporary application directory: xml/velotrix.dtd from the repository and, when given,
// xml/VELOTRIX.xml.
class DownloadDirectory {
public:
    explicit DownloadDirectory(const std::string& installedDocument);
    bool ok() const { return m_ok; }
    AppDirectory directory() const { return AppDirectory(m_dir.path()); }
    QString root() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.filePath(relative); }
    // The file's bytes; nullopt when it does not exist.
    std::optional<std::string> read(const QString& relative) const;
    bool write(const QString& relative, const std::string& bytes) const;
    // Every file below the directory (not the directories), relative, sorted.
    QStringList files() const;

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};

// Images as the application keeps them (safe names under images/, ".new" while waiting);
// the accepted document is kept here.
class FileInstallation : public DownloadInstallation {
public:
    explicit FileInstallation(AppDirectory directory) : m_directory(std::move(directory)) {}

    std::optional<QString> downloadedImageFile(const UrlSpec& image) const override;
    bool isPicture(const QString& file) const override;
    bool installImages(const CustomCatalog& catalogue) override;
    void takeDocument(CustomizationDocument document) override { taken = std::move(document); }

    std::optional<CustomizationDocument> taken;

private:
    AppDirectory m_directory;
};

// The download's wake-up as a flag the driver waits on.
class Wake {
public:
    void raise(); // from any thread
    // Waits until raised or interval passed, and lowers the flag.
    void waitFor(std::chrono::milliseconds interval);

private:
    std::atomic<bool> m_raised{false};
};

struct DownloadRun {
    CustomizationDownload::Action last; // the Finished action, or the last one at the deadline
    int requests = 0;                   // requests sent
};

// Starts the download of address and drives it to its end the way the screen does: a poll
// every interval and at once when the download wakes it; gives up after deadline.
DownloadRun runDownload(CustomizationDownload& download, const QString& address,
                        std::chrono::milliseconds pollInterval,
                        std::chrono::milliseconds deadline = std::chrono::seconds(20));

} // namespace velotrix::test
