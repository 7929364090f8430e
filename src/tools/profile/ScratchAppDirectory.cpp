/*
 * Makes a temporary directory laid out like the application's own, with xml and images folders,
 * and fills it by copying. create must succeed first, since it is the only way to get an object;
 * copyImages can then add pictures. Both report failure through the caller's error string and
 * share one copy helper, which can cap the size of its source.
 */
#include "ScratchAppDirectory.h"

#include "custom/CustomizationFiles.h"

#include <QDir>
#include <QFile>
#include <limits>

namespace velotrix::profile {

namespace {

// Copies through memory in one read. Without maxBytes the limit is the largest qint64, so no file
// is refused for its size.
bool copyFile(const QString& from, const QString& to, QString& error,
              qint64 maxBytes = std::numeric_limits<qint64>::max()) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(from, source.errorString());
        return false;
    }
    // Checked before the target is opened, so an oversized source leaves no file behind. A file of
    // exactly maxBytes still passes.
    if (source.size() > maxBytes) {
        error = QStringLiteral("%1 is larger than %2 bytes").arg(from).arg(maxBytes);
        return false;
    }
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly) || target.write(source.readAll()) < 0) {
        error = QStringLiteral("cannot write %1: %2").arg(to, target.errorString());
        return false;
    }
    return true;
}

} // namespace

std::optional<ScratchAppDirectory> ScratchAppDirectory::create(const QString& dtdFile,
                                                               const QString& profileFile,
                                                               const QString& profileName,
                                                               QString& error) {
    // QTemporaryDir replaces the XXXXXX with characters that make the name unique, so parallel
    // runs do not share a directory.
    auto directory = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                     QStringLiteral("/velotrix-profile-XXXXXX"));
    if (!directory->isValid()) {
        error =
            QStringLiteral("cannot create a temporary directory: %1").arg(directory->errorString());
        return std::nullopt;
    }
    const QString xml = directory->path() + QStringLiteral("/xml");
    if (!QDir().mkpath(xml)) {
        error = QStringLiteral("cannot create %1").arg(xml);
        return std::nullopt;
    }
    // A profile larger than the application ever reads is refused before it is read.
    if (!copyFile(profileFile, xml + QLatin1Char('/') + profileName, error,
                  maxCustomizationBytes) ||
        !copyFile(dtdFile, xml + QStringLiteral("/velotrix.dtd"), error)) {
        // Returning here destroys the local QTemporaryDir, which removes whatever was already
        // copied.
        return std::nullopt;
    }
    return ScratchAppDirectory(std::move(directory));
}

bool ScratchAppDirectory::copyImages(const QString& sourceDirectory, QString& error) const {
    const QDir source(sourceDirectory);
    if (!source.exists()) {
        return true;
    }
    const QString images = path() + QStringLiteral("/images");
    if (!QDir().mkpath(images)) {
        error = QStringLiteral("cannot create %1").arg(images);
        return false;
    }
    // Stops at the first file that fails; the images copied before it stay until the directory is
    // removed.
    for (const QString& name : source.entryList(QDir::Files)) {
        if (!copyFile(source.filePath(name), images + QLatin1Char('/') + name, error)) {
            return false;
        }
    }
    return true;
}

} // namespace velotrix::profile
