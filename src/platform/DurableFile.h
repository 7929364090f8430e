// Replacing a small file so that a crash or a full disk never leaves it half written: the new
// bytes go into a private temporary file beside it, which is synced and renamed over the old
// one, and then the folder is synced.
#pragma once

#include "platform/FileCalls.h"

#include <QByteArray>
#include <QString>

namespace velotrix {

// Temporary files are named <file name> + durableTemporaryInfix + six letters or digits; the
// second name that keeps the old content during the rename adds durableKeptSuffix.
inline constexpr char durableTemporaryInfix[] = ".save-";
inline constexpr char durableKeptSuffix[] = "-old";

// Writes bytes as the new content of path. Returns true once they are on the disk. Any
// failure leaves path byte for byte as it was and removes the temporary files; error (may be
// null) receives one line naming the failed step. A failed sync of the folder after the
// rename puts the old file back (the old content keeps a second name until the new one is
// safe); only on a file system without hard links is the new, complete file left in place
// then, still reported as a failure.
bool replaceFileDurably(const QString& path, const QByteArray& bytes, QString* error = nullptr,
                        FileCalls& calls = systemFileCalls());

// Removes the temporary files that replaceFileDurably left beside path when its process died,
// and only those. Call it only while no other process can be writing path. Returns how many
// were removed.
int removeDurableLeftovers(const QString& path);

} // namespace velotrix
