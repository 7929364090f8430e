/*
 * Creates folders closed to other users, and reads small files under a size limit. Folder creation
 * first collects the missing levels and then makes them from the outside in, stopping at the first
 * error; levels made before it remain. Reading opens the file once and does its checks on that
 * descriptor, so what was checked is also what is read.
 */
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velotrix {
namespace {

constexpr mode_t privateFolderMode = S_IRWXU;

bool isFolder(const QByteArray& path) {
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

bool makePrivateFolders(const QString& path, QString* error) {
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    // The missing levels, from the innermost outwards.
    QStringList missing;
    // For /home/a/b/c with only /home/a present, this collects /home/a/b and then /home/a/b/c.
    // Prepending puts parents first, as mkdir needs them.
    for (QString level = absolute; !isFolder(QFile::encodeName(level));) {
        missing.prepend(level);
        const QString parent = QDir::cleanPath(level + QStringLiteral("/.."));
        // The root is its own parent; without this stop the loop would not end if the root could
        // not be examined.
        if (parent == level)
            break;
        level = parent;
    }
    for (const QString& level : missing) {
        const QByteArray name = QFile::encodeName(level);
        if (::mkdir(name.constData(), privateFolderMode) != 0) {
            if (errno == EEXIST && isFolder(name))
                continue; // made by someone else meanwhile; not ours to change
            if (error)
                *error = QStringLiteral("cannot create the folder %1: %2")
                             .arg(level, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        // The umask may have taken bits away that the owner needs.
        if (::chmod(name.constData(), privateFolderMode) != 0) {
            if (error)
                *error = QStringLiteral("cannot make the folder %1 private: %2")
                             .arg(level, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    return true;
}

BoundedReadStatus readBoundedFile(const QString& path, qint64 limit, QByteArray& bytes) {
    bytes.clear();
    // Non-blocking, so that a FIFO in the file's place does not hang the open.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? BoundedReadStatus::Missing : BoundedReadStatus::Unreadable;
    struct stat status {};
    BoundedReadStatus result = BoundedReadStatus::Read;
    // Asking the open descriptor rather than the path rules out a file swapped in between.
    // Folders, FIFOs and devices are turned away here, before any read.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        result = BoundedReadStatus::Unreadable;
    } else if (status.st_size > limit) {
        result = BoundedReadStatus::TooLarge;
    } else {
        // The one extra byte reveals growth: with a limit of 10, a file of 10 bytes fills 10 and
        // then meets its end, while one that has grown fills 11 and counts as too large.
        bytes.resize(static_cast<qsizetype>(limit + 1));
        qsizetype filled = 0;
        while (filled < bytes.size()) {
            const ssize_t got =
                ::read(fd, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
            // A signal interrupted the read before any data came; nothing is lost by trying again.
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                result = BoundedReadStatus::Unreadable;
                break;
            }
            if (got == 0)
                break;
            filled += got;
        }
        bytes.truncate(filled);
        if (result == BoundedReadStatus::Read && filled > limit)
            result = BoundedReadStatus::TooLarge; // it grew since the check
        // Partial content is dropped, so bytes is empty for every status but Read.
        if (result != BoundedReadStatus::Read)
            bytes.clear();
    }
    ::close(fd);
    return result;
}

} // namespace velotrix
