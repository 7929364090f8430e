/*
 * Provides the file system and the driver that let a download run in a test without its screen.
 * DownloadDirectory lays out a temporary application directory, and FileInstallation passes image
 * work on to the application's own functions with that directory. runDownload feeds each action of
 * the state machine back into it until it finishes or time runs out, and Wake carries news from
 * other threads to that loop.
 */
#include "DownloadHarness.h"

#include "ui/ImageFiles.h"
#include "ui/ImageInstall.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <memory>
#include <thread>

namespace velotrix::test {

// Any early failure leaves m_ok false, so callers check ok() before using the directory. An empty
// string means that no document is installed.
DownloadDirectory::DownloadDirectory(const std::string& installedDocument) {
    if (!m_dir.isValid() || !QDir(m_dir.path()).mkpath(QStringLiteral("xml"))) {
        return;
    }
    m_ok = QFile::copy(QStringLiteral(VELOTRIX_SOURCE_DIR "/resources/velotrix.dtd"),
                       file(QStringLiteral("xml/velotrix.dtd")));
    if (m_ok && !installedDocument.empty()) {
        m_ok = write(QStringLiteral("xml/VELOTRIX.xml"), installedDocument);
    }
}

// An empty file gives an empty string, not nullopt.
std::optional<std::string> DownloadDirectory::read(const QString& relative) const {
    QFile source(file(relative));
    if (!source.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return source.readAll().toStdString();
}

// Missing parent directories are created, so writing "xml/VELOTRIX.xml.old/keep" turns the
// backup's name into a directory. Existing content is replaced, and a short write counts as
// failure.
bool DownloadDirectory::write(const QString& relative, const std::string& bytes) const {
    const QString path = file(relative);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    QFile target(path);
    return target.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           target.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
}

QStringList DownloadDirectory::files() const {
    QStringList found;
    // Hidden files are listed too, so that leftovers with such names show up. The iterator
    // promises no order, hence the sort below.
    QDirIterator it(m_dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir root(m_dir.path());
    while (it.hasNext()) {
        found.append(root.relativeFilePath(it.next()));
    }
    found.sort();
    return found;
}

std::optional<QString> FileInstallation::downloadedImageFile(const UrlSpec& image) const {
    const std::optional<QString> installed = imagePath(m_directory, image);
    if (!installed) {
        return std::nullopt;
    }
    return *installed + QLatin1String(downloadedSuffix);
}

bool FileInstallation::isPicture(const QString& file) const {
    return decodePictureFile(file).has_value();
}

bool FileInstallation::installImages(const CustomCatalog& catalogue) {
    return installDownloadedImages(m_directory, catalogue);
}

void Wake::raise() {
    m_raised.store(true);
}

void Wake::waitFor(std::chrono::milliseconds interval) {
    // Short naps rather than a condition variable, whose timed wait ThreadSanitizer does not
    // follow here and would report as a race.
    const auto end = std::chrono::steady_clock::now() + interval;
    // The exchange tests and lowers the flag in one step, so a raise that came before the wait
    // ends it at once, and several raises merge into one. It stands before the time check so that
    // a pending raise is used up even with an interval of zero.
    while (!m_raised.exchange(false) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

DownloadRun runDownload(CustomizationDownload& download, const QString& address,
                        std::chrono::milliseconds pollInterval,
                        std::chrono::milliseconds deadline) {
    using Kind = CustomizationDownload::Action::Kind;
    const auto end = std::chrono::steady_clock::now() + deadline;
    DownloadRun run;
    // As the screen does: a poll at every interval, and at once when the download has news.
    auto news = std::make_shared<Wake>();
    // The callback shares ownership of the flag, so a wake-up arriving after this function has
    // returned still finds it alive. It is set before start() so that early news is not missed.
    download.setWakeUp([news] { news->raise(); });
    CustomizationDownload::Action action = download.start(address);
    // The deadline is looked at only between actions: a step or poll already running is not cut
    // short.
    while (action.kind != Kind::Finished && std::chrono::steady_clock::now() < end) {
        switch (action.kind) {
        case Kind::RequestSent:
            // Counted once per RequestSent action, then handled like any pending state: wait, then
            // poll.
            ++run.requests;
            [[fallthrough]];
        case Kind::Checking:
        case Kind::None:
            news->waitFor(pollInterval);
            action = download.poll();
            break;
        case Kind::PostStep:
            // A step's result is the next action, so steps follow one another without waiting.
            action = download.runStep(action.step, action.index);
            break;
        case Kind::Finished:
            break;
        }
    }
    run.last = action;
    return run;
}

} // namespace velotrix::test
