// Replacing one file by a new one with a backup: the file in place is set aside under its
// backup name until the new one has been moved in, and put back when the move fails. Either
// the new file is in place, or the old one is left as it was. The customization document and
// every downloaded image are installed this way.
#pragma once

#include <QString>

namespace velotrix {

enum class FileSwapOutcome {
    Replaced,       // the new file is in place; no backup remains
    CannotSetAside, // the file in place (or a leftover backup) could not be moved away
    CannotReplace,  // the new file could not be moved in; the old one is back in place
};

// Renames from to to, never replacing an existing to; true on success.
using RenameFile = bool (*)(const QString& from, const QString& to);
bool renameFile(const QString& from, const QString& to);

// Puts replacement in place of target, keeping target as backup meanwhile. A backup left by
// an interrupted earlier swap never blocks a swap: when target exists the backup is older than
// it and is removed; when target is missing the backup is the only copy and is put back first.
// rename carries every move (the default is renameFile).
FileSwapOutcome swapInFile(const QString& target, const QString& replacement, const QString& backup,
                           RenameFile rename = renameFile);

} // namespace velotrix
