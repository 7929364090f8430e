// The customization download as a state machine of its steps: the document is fetched and
// passes the acceptance check, then each image it names is fetched and checked, and only then
// are document and images installed and the new document given to the application. Until
// that last step nothing installed changes.
//
// The machine never waits: each request and the acceptance check of the document run on a
// thread of their own. Its owner (the download screen) sends the requests through it, polls it
// every 100 ms while a request or the check is under way and at once when the wake-up says it
// has news, tells it when the 10 s request time-out ran out, and runs each step it asks for
// from the event loop:
//
//     download.setWakeUp(...); Action a = download.start(address);
//     RequestSent: start the poll and the time-out;   Checking: the poll only;
//     PostStep: stop both, queue the step;
//     Finished: stop both, the download ended (failed(), resultMessage()).
//     poll() / timeOut() / runStep(step, index) give the next action; back() abandons it.
#pragma once

#include "custom/CustomizationDocument.h"
#include "custom/CustomizationFiles.h"
#include "online/Connection.h"
#include "online/download/BackgroundTask.h"
#include "online/download/DownloadAddress.h"
#include "online/download/ResourceTransfer.h"
#include "platform/AppDirectory.h"

#include <QString>
#include <chrono>
#include <optional>
#include <utility>

namespace velotrix {

// What the download needs from the layers above it: where image files live, what counts as a
// picture, and how the accepted customization takes effect.
class DownloadInstallation {
public:
    virtual ~DownloadInstallation() = default;
    // Where the downloaded file of an image entry waits to be installed (its installed file
    // plus ".new"), or nullopt when the entry's name names no safe file.
    virtual std::optional<QString> downloadedImageFile(const UrlSpec& image) const = 0;
    // True when the file decodes as a picture.
    virtual bool isPicture(const QString& file) const = 0;
    // Moves each downloaded image file (name + ".new") of the catalogue into place; false when
    // one of them could not be installed (the others still are).
    virtual bool installImages(const CustomCatalog& catalogue) = 0;
    // The accepted document becomes the application's.
    virtual void takeDocument(CustomizationDocument document) = 0;
};

inline constexpr qint64 maxDocumentBytes = maxCustomizationBytes; // 1 MiB
inline constexpr qint64 maxImageBytes = qint64{4} << 20;          // 4 MiB

struct DownloadOptions {
    // The text of a connection failure before the new document is known (the running
    // customization's ServerConnectionViewTextError).
    QString connectionFailureText = QStringLiteral("Failed to connect server.");
    // Certificate authorities for "https"; empty: CURL_CA_BUNDLE, else SSL_CERT_FILE, else
    // the HTTP client's default store.
    QString caFile;
    // Each file (the document, each image) must have arrived whole within this time; a
    // transfer past it ends with the connection failure.
    std::chrono::milliseconds fileDeadline{std::chrono::seconds(60)};
};

class CustomizationDownload {
public:
    // The steps; the numbers are those of the step message.
    enum Step : int {
        documentRequested = 2,
        findNextImage = 3,
        imageRequested = 4,
        failedStep = 5,
        installedStep = 6,
    };

    struct Action {
        enum class Kind {
            None,        // nothing to do
            RequestSent, // a request is pending: poll every 100 ms, time-out after 10 s
            Checking,    // the document is being checked: poll every 100 ms, no time-out
            PostStep,    // queue step and index for runStep
            Finished,    // the download ended
        };
        Kind kind = Kind::None;
        int step = 0;
        int index = 0;
    };

    CustomizationDownload(AppDirectory directory, DownloadInstallation& installation,
                          DownloadOptions options = {});
    ~CustomizationDownload(); // abandons a pending request and releases the connection
    CustomizationDownload(const CustomizationDownload&) = delete;
    CustomizationDownload& operator=(const CustomizationDownload&) = delete;

    // Called from the threads of the download's work whenever poll() has news; it must be safe
    // from any thread and only make the owner poll soon (for example by posting an event).
    void setWakeUp(WakeUp wake) { m_wake = std::move(wake); }
    Action start(const QString& address);
    Action poll();
    Action timeOut();
    Action runStep(int step, int index);
    // Back: the pending request is abandoned (a running check is waited for; it is quick)
    // and, unless everything is installed, the downloaded document and image files are
    // deleted.
    void back();

    bool finished() const { return m_finished; }
    bool requestPending() const { return m_transfer.state() == ResourceTransfer::State::Pending; }
    // 0 after success; otherwise 1, the refusing HTTP status or the system's error number.
    // Only an image that could not be installed fails after the document was installed and
    // taken (step() is then installedStep).
    int failed() const { return m_failed; }
    const QString& resultMessage() const { return m_resultMessage; }
    int step() const { return m_step; }
    int imageIndex() const { return m_index; }
    const QString& host() const { return m_host; }
    const QString& path() const { return m_path; }

private:
    Action send(const DownloadTarget& target, const QString& file, qint64 maxBytes);
    Action transferFailed(ResourceTransfer::State state);
    Action connectionFailed();
    Action documentArrived();
    Action documentChecked();
    Action nextImage(int index);
    Action imageArrived(int index);
    Action installEverything();
    Action fail(int failed, const QString& message);
    Action end();
    void removeDownloadedFiles();
    std::optional<QString> downloadedImageFile(int index) const;

    AppDirectory m_directory;
    DownloadInstallation& m_installation;
    DownloadOptions m_options;
    Connection m_connection;
    ResourceTransfer m_transfer;
    bool m_awaiting = false; // a request was sent and its outcome not yet taken
    WakeUp m_wake;
    BackgroundTask m_check;
    bool m_checking = false; // the check runs and its outcome is not yet taken
    DownloadCheck m_checked; // written by the check's thread
    CustomizationDocument m_newDocument;
    bool m_documentAccepted = false;
    QString m_documentHost;
    QString m_host;
    QString m_path;
    QString m_resultMessage;
    int m_failed = 1;
    int m_step = documentRequested;
    int m_index = 1;
    bool m_finished = false;
};

} // namespace velotrix
