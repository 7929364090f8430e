#include "online/download/DocumentSwap.h"

#include "custom/CustomizationFiles.h"

#include <QFile>
#include <QFileInfo>

namespace velotrix {

namespace {

bool exists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

bool renameFile(const QString& from, const QString& to) {
    return QFile::rename(from, to);
}

DocumentSwapOutcome swapInDownloadedDocument(const QString& appDir, RenameFile rename) {
    const QString installed = installedCustomizationPath(appDir);
    const QString backup = installed + QLatin1String(documentBackupSuffix);
    const QString downloaded = downloadedCustomizationPath(appDir);

    if (exists(backup) && !QFile::remove(backup)) {
        return DocumentSwapOutcome::CannotSetAside;
    }
    const bool backedUp = exists(installed);
    if (backedUp && !rename(installed, backup)) {
        return DocumentSwapOutcome::CannotSetAside;
    }
    if (!rename(downloaded, installed)) {
        if (backedUp) {
            rename(backup, installed);
        }
        return DocumentSwapOutcome::CannotReplace;
    }
    if (backedUp) {
        QFile::remove(backup);
    }
    return DocumentSwapOutcome::Replaced;
}

} // namespace velotrix
