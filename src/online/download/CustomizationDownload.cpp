/*
 * Drives the download one action at a time: start() sends the document request, poll() turns a
 * finished transfer or check into the next action, and runStep() carries out a step the owner
 * queued. m_step and m_index hold the current position, while m_awaiting and m_checking tell which
 * background work is outstanding. Failures pass through fail() and a completed installation
 * through installEverything(); both close with end(), after which start(), poll() and runStep()
 * return an empty action.
 */
#include "online/download/CustomizationDownload.h"

#include "custom/CustomizationFiles.h"
#include "online/download/DocumentSwap.h"
#include "online/download/DownloadImages.h"
#include "online/download/DownloadMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <utility>

namespace velotrix {

namespace {

using Kind = CustomizationDownload::Action::Kind;

QString fromLatin1(const char* text) {
    return QString::fromLatin1(text);
}

} // namespace

// The installation is kept by reference, so it must outlive this object.
CustomizationDownload::CustomizationDownload(AppDirectory directory,
                                             DownloadInstallation& installation,
                                             DownloadOptions options)
    : m_directory(std::move(directory)), m_installation(installation),
      m_options(std::move(options)) {}

CustomizationDownload::~CustomizationDownload() {
    if (!m_finished) {
        back();
    }
}

CustomizationDownload::Action CustomizationDownload::start(const QString& address) {
    if (m_finished) {
        return {};
    }
    // Acquired before the address is split, so that a bad address, too, ends with a connection for
    // end() to release.
    m_connection = acquireConnection(address);
    const std::optional<DownloadTarget> target = splitDownloadAddress(address);
    if (!target) {
        return fail(1, fromLatin1(downloadmessage::badAddress));
    }
    m_documentHost = target->host;
    m_step = documentRequested;
    return send(*target, downloadedCustomizationPath(m_directory.root()), maxDocumentBytes);
}

CustomizationDownload::Action CustomizationDownload::send(const DownloadTarget& target,
                                                          const QString& file, qint64 maxBytes) {
    // Recorded before the request is tried, because connectionFailed() names m_host even when
    // nothing could be sent.
    m_host = target.host;
    m_path = target.path;
    const TransferRequest request{
        targetUrl(target), file, maxBytes, m_connection, m_options.caFile, m_options.fileDeadline};
    // An empty URL is how targetUrl() refuses a host or port; the transfer is then not started and
    // the run ends as a connection failure.
    if (request.url.isEmpty() || !m_transfer.start(request, m_wake)) {
        return connectionFailed();
    }
    m_awaiting = true;
    return {Kind::RequestSent, m_step, m_index};
}

CustomizationDownload::Action CustomizationDownload::poll() {
    if (m_finished) {
        return {};
    }
    if (m_checking) {
        if (!m_check.finished()) {
            return {};
        }
        // finished() turns true before the thread has called the wake-up, so the join waits for
        // that last part. Only then does documentChecked() take m_checked.
        m_check.join();
        m_checking = false;
        return documentChecked();
    }
    if (!m_awaiting) {
        return {};
    }
    const ResourceTransfer::State state = m_transfer.poll();
    if (state == ResourceTransfer::State::Pending) {
        return {};
    }
    // Cleared as the outcome is taken, so a further poll before the queued step runs returns None
    // instead of reporting the same arrival twice.
    m_awaiting = false;
    if (state == ResourceTransfer::State::Arrived) {
        return {Kind::PostStep, m_step, m_index};
    }
    return transferFailed(state);
}

CustomizationDownload::Action CustomizationDownload::timeOut() {
    // Polling first lets an answer that came in just as the time ran out count, instead of being
    // thrown away.
    const Action polled = poll();
    if (polled.kind != Kind::None || !m_awaiting || m_transfer.statusOk()) {
        // Once the status is 200 the body may take longer; a stalled one is given up by the
        // transfer itself.
        return polled;
    }
    m_transfer.abandon();
    m_awaiting = false;
    return connectionFailed();
}

CustomizationDownload::Action CustomizationDownload::transferFailed(ResourceTransfer::State state) {
    const bool image = m_step == imageRequested;
    switch (state) {
    case ResourceTransfer::State::HttpStatus:
        // The refusing status becomes the failure number: a 404 makes failed() return 404, where a
        // file that is too large gives 1.
        return fail(
            static_cast<int>(m_transfer.httpStatus()),
            fromLatin1(image ? downloadmessage::imageStatus : downloadmessage::documentStatus));
    case ResourceTransfer::State::TooLarge:
        return fail(1, fromLatin1(image ? downloadmessage::imageTooLarge
                                        : downloadmessage::documentTooLarge));
    case ResourceTransfer::State::FileFailed:
        return fail(m_transfer.errorNumber(),
                    fromLatin1(image ? downloadmessage::imageFile : downloadmessage::documentFile));
    default:
        return connectionFailed();
    }
}

CustomizationDownload::Action CustomizationDownload::connectionFailed() {
    // Once the new document is accepted, its own text is used.
    const QString text = m_documentAccepted
                             ? m_newDocument.catalog.text(TextKey::ServerConnectionViewTextError)
                             : m_options.connectionFailureText;
    // m_host is the host of the latest request, so a failed image names the image's host and not
    // the document's.
    return fail(1, text + u'\n' + m_host);
}

CustomizationDownload::Action CustomizationDownload::runStep(int step, int index) {
    // A queued step may be delivered after the machine has moved on; one that no longer matches
    // m_step is dropped. m_checking is tested as well because m_step stays documentRequested
    // during the check, and a repeated message would otherwise start a second one.
    if (m_finished || m_checking || step != m_step) {
        return {};
    }
    switch (step) {
    case documentRequested:
        return documentArrived();
    case findNextImage:
        return nextImage(index);
    case imageRequested:
        return imageArrived(index);
    default:
        return {};
    }
}

CustomizationDownload::Action CustomizationDownload::documentArrived() {
    // Off the user-interface thread: the window and Back stay responsive while it runs. The
    // thread reads only its own copies; the files it reads are left alone until it ends.
    m_checking = true;
    m_check.start([this, root = m_directory.root(),
                   host = m_documentHost] { m_checked = checkDownloaded(root, host); },
                  m_wake);
    return {Kind::Checking, m_step, m_index};
}

CustomizationDownload::Action CustomizationDownload::documentChecked() {
    DownloadCheck check = std::move(m_checked);
    if (!check.accepted) {
        return fail(1, check.message);
    }
    // From here downloadedImageFile() resolves the new document's entries, so a later failure also
    // finds the image files to delete.
    m_newDocument = std::move(check.document);
    m_documentAccepted = true;
    m_step = findNextImage;
    m_index = 1;
    return {Kind::PostStep, m_step, m_index};
}

CustomizationDownload::Action CustomizationDownload::nextImage(int index) {
    // Entries without an authority have nothing to fetch. With entries 1 and 2 empty and 3 filled,
    // a call with index 1 sends the request for 3; when no filled entry is left, installation
    // follows directly.
    for (int n = std::max(index, 1); n <= downloadImageCount; ++n) {
        const UrlSpec& image = m_newDocument.catalog.image(downloadImageKey(n));
        if (image.authority.isEmpty()) {
            continue;
        }
        // Set before anything can fail: transferFailed() picks the image texts by m_step, and the
        // PostStep after arrival carries this index to imageArrived().
        m_index = n;
        m_step = imageRequested;
        const std::optional<QString> file = m_installation.downloadedImageFile(image);
        if (!file || !QDir().mkpath(QFileInfo(*file).absolutePath())) {
            return fail(1, fromLatin1(downloadmessage::imageFile));
        }
        return send(imageTarget(image), *file, maxImageBytes);
    }
    return installEverything();
}

CustomizationDownload::Action CustomizationDownload::imageArrived(int index) {
    const std::optional<QString> file = downloadedImageFile(index);
    if (!file || !m_installation.isPicture(*file)) {
        return fail(1, fromLatin1(downloadmessage::imageFormat));
    }
    // A further image is requested through a queued step, which returns control to the event loop
    // in between; after the last index installation starts at once.
    if (index < downloadImageCount) {
        m_step = findNextImage;
        m_index = index + 1;
        return {Kind::PostStep, m_step, m_index};
    }
    return installEverything();
}

CustomizationDownload::Action CustomizationDownload::installEverything() {
    // The document first: when it cannot be put in place, no image is touched either.
    switch (swapInDownloadedDocument(m_directory.root())) {
    case DocumentSwapOutcome::CannotSetAside:
        return fail(1, fromLatin1(downloadmessage::cannotSetAside));
    case DocumentSwapOutcome::CannotReplace:
        return fail(1, fromLatin1(downloadmessage::cannotReplace));
    case DocumentSwapOutcome::Replaced:
        break;
    }
    // The document is in place, so the application takes it even when an image could not be
    // installed (that entry shows the picture it had); the user is told instead of a success.
    const bool imagesInstalled = m_installation.installImages(m_newDocument.catalog);
    m_installation.takeDocument(m_newDocument);
    // Set even when an image was not installed, so that a later back() does not treat the run as
    // abandoned and delete files.
    m_step = installedStep;
    m_failed = imagesInstalled ? 0 : 1;
    m_resultMessage =
        fromLatin1(imagesInstalled ? downloadmessage::success : downloadmessage::imageNotInstalled);
    return end();
}

CustomizationDownload::Action CustomizationDownload::fail(int failed, const QString& message) {
    m_failed = failed;
    m_resultMessage = message;
    // The transfer is given up before the files are removed, since it may still be writing one of
    // them.
    m_transfer.abandon();
    // Nothing of a failed run is kept: the next run starts from the installed state.
    removeDownloadedFiles();
    m_step = failedStep;
    return end();
}

CustomizationDownload::Action CustomizationDownload::end() {
    m_finished = true;
    m_awaiting = false;
    // back() releases the connection only while m_finished is false, so it is given back once
    // whichever of the two ends the run.
    releaseConnection(m_connection);
    return {Kind::Finished, m_step, m_index};
}

void CustomizationDownload::back() {
    m_transfer.abandon();
    m_awaiting = false;
    // The check reads the downloaded document and writes m_checked, so it must have ended before
    // the files are deleted or, when the destructor calls this, the members go away.
    m_check.join();
    m_checking = false;
    if (m_step != installedStep) {
        removeDownloadedFiles();
    }
    if (!m_finished) {
        m_finished = true;
        releaseConnection(m_connection);
    }
}

void CustomizationDownload::removeDownloadedFiles() {
    // Results are ignored on purpose: removing a file that never arrived just returns false, so
    // this can be called at any stage.
    QFile::remove(downloadedCustomizationPath(m_directory.root()));
    for (int n = 1; n <= downloadImageCount; ++n) {
        if (const std::optional<QString> file = downloadedImageFile(n)) {
            QFile::remove(*file);
        }
    }
}

std::optional<QString> CustomizationDownload::downloadedImageFile(int index) const {
    const UrlSpec& image = m_newDocument.catalog.image(downloadImageKey(index));
    // Matches the test in nextImage(): an entry that is never fetched has no downloaded file to
    // check or delete.
    if (image.authority.isEmpty()) {
        return std::nullopt;
    }
    return m_installation.downloadedImageFile(image);
}

} // namespace velotrix
