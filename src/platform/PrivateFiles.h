// Folders and reads for files that only their owner may see: the token store and its lock.
#pragma once

#include <QByteArray>
#include <QString>

namespace velotrix {

// Creates path and its missing parents, each new one readable, writable and searchable by
// its owner only (0700) whatever the umask. Folders that exist are left as they are. Returns
// whether path is a folder afterwards; error (may be null) receives one line otherwise.
bool makePrivateFolders(const QString& path, QString* error = nullptr);

enum class BoundedReadStatus {
    Read,       // bytes holds the whole file
    Missing,    // there is no file
    TooLarge,   // larger than the limit; it was not read
    Unreadable, // not a regular file, or it cannot be opened or read
};

// Reads a regular file of at most limit bytes. The size is checked before anything is read,
// and never more than limit + 1 bytes are read, so that a huge or growing file costs nothing.
BoundedReadStatus readBoundedFile(const QString& path, qint64 limit, QByteArray& bytes);

} // namespace velotrix
