// Puts an accepted download (xml/tmp_VELOTRIX.xml) in place of the installed document
// (xml/VELOTRIX.xml), keeping the installed one as xml/VELOTRIX.xml.old until the new one is
// there. Either the new document is installed, or the installed one is left as it was.
#pragma once

#include <QString>

namespace velotrix {

inline constexpr char documentBackupSuffix[] = ".old";

enum class DocumentSwapOutcome {
    Replaced,       // the new document is installed; no backup remains
    CannotSetAside, // the installed document (or a stale backup) could not be moved away
    CannotReplace,  // the new document could not be moved in; the installed one is back
};

// Renames from to to, never replacing an existing to; true on success.
using RenameFile = bool (*)(const QString& from, const QString& to);
bool renameFile(const QString& from, const QString& to);

// A backup left over from an interrupted earlier run is removed first. rename carries every
// move (the default is renameFile).
DocumentSwapOutcome swapInDownloadedDocument(const QString& appDir, RenameFile rename = renameFile);

} // namespace velotrix
