// Puts an accepted download (xml/tmp_VELOTRIX.xml) in place of the installed document
// (xml/VELOTRIX.xml), keeping the installed one as xml/VELOTRIX.xml.old until the new one is
// there. Either the new document is installed, or the installed one is left as it was.
#pragma once

#include "platform/FileSwap.h"

#include <QString>

namespace velotrix {

inline constexpr char documentBackupSuffix[] = ".old";

using DocumentSwapOutcome = FileSwapOutcome;

// swapInFile for the document: a backup left over from an interrupted earlier run never
// blocks it. rename carries every move (the default is renameFile).
DocumentSwapOutcome swapInDownloadedDocument(const QString& appDir, RenameFile rename = renameFile);

} // namespace velotrix
