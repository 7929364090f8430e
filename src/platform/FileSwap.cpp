#include "platform/FileSwap.h"

#include <QFile>
#include <QFileInfo>

namespace velotrix {

namespace {

bool exists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// A leftover backup of an interrupted swap: removed when the file it backs up is in place,
// put back when it is the only copy. False when it is still in the way.
bool clearLeftoverBackup(const QString& target, const QString& backup, RenameFile rename) {
    if (!exists(backup)) {
        return true;
    }
    if (!exists(target) && rename(backup, target)) {
        return true;
    }
    return QFile::remove(backup);
}

} // namespace

bool renameFile(const QString& from, const QString& to) {
    return QFile::rename(from, to);
}

FileSwapOutcome swapInFile(const QString& target, const QString& replacement, const QString& backup,
                           RenameFile rename) {
    if (!clearLeftoverBackup(target, backup, rename)) {
        return FileSwapOutcome::CannotSetAside;
    }
    const bool backedUp = exists(target);
    if (backedUp && !rename(target, backup)) {
        return FileSwapOutcome::CannotSetAside;
    }
    if (!rename(replacement, target)) {
        if (backedUp) {
            rename(backup, target);
        }
        return FileSwapOutcome::CannotReplace;
    }
    if (backedUp) {
        QFile::remove(backup);
    }
    return FileSwapOutcome::Replaced;
}

} // namespace velotrix
