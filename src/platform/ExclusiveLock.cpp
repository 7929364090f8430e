/*
 * Keeps a second process out by holding a non-blocking flock on a lock file for as long as its
 * descriptor stays open. tryAcquire() creates the folder and file, takes the lock and writes its
 * process id into the file, which a refused process reads for its message. The lock decides who
 * owns the store; the id is information only.
 */
#include "platform/ExclusiveLock.h"

#include "platform/PrivateFiles.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace velotrix {
namespace {

// The process id that the holder wrote, or 0.
long holderOf(int fd) {
    // At most 31 bytes are read, so the last one stays zero and strtol has an end to stop at.
    char text[32] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0)
        return 0;
    char* end = nullptr;
    const long pid = std::strtol(text, &end, 10);
    // Text without digits, or a number that is not positive, counts as no holder.
    return end != text && pid > 0 ? pid : 0;
}

void noteHolder(int fd) {
    const QByteArray pid = QByteArray::number(static_cast<qlonglong>(::getpid())) + '\n';
    // Only for the message of a process that is refused; a failure here changes nothing.
    if (::ftruncate(fd, 0) == 0)
        (void)!::pwrite(fd, pid.constData(), static_cast<size_t>(pid.size()), 0);
}

} // namespace

ExclusiveLock::ExclusiveLock(QString lockFilePath) : m_path(std::move(lockFilePath)) {}

ExclusiveLock::~ExclusiveLock() {
    release();
}

LockStatus ExclusiveLock::tryAcquire(QString* message) {
    if (isHeld())
        return LockStatus::Acquired;
    QString folderError;
    if (!makePrivateFolders(QFileInfo(m_path).absolutePath(), &folderError)) {
        if (message)
            *message = folderError;
        return LockStatus::Failed;
    }
    // O_NOFOLLOW refuses a symbolic link as the last part of the path, and O_CLOEXEC keeps the
    // descriptor, and with it the lock, out of programs started later.
    const int fd = ::open(QFile::encodeName(m_path).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        if (message)
            *message = QStringLiteral("cannot create the lock file %1: %2")
                           .arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
        return LockStatus::Failed;
    }
    int locked = 0;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // Saved at once, because reading the holder and closing the file can both change errno.
        const int reason = errno;
        const long holder = reason == EWOULDBLOCK ? holderOf(fd) : 0;
        ::close(fd);
        if (reason != EWOULDBLOCK) {
            if (message)
                *message = QStringLiteral("cannot lock the lock file %1: %2")
                               .arg(m_path, QString::fromLocal8Bit(std::strerror(reason)));
            return LockStatus::Failed;
        }
        if (message) {
            *message = QStringLiteral("the token store is already in use by another process");
            // The id can be missing, for example when the holder has locked the file but not yet
            // written it.
            if (holder > 0)
                *message += QStringLiteral(" (pid %1)").arg(holder);
        }
        return LockStatus::InUse;
    }
    // Written only once the lock is held, so a refused process never overwrites the holder's id.
    noteHolder(fd);
    m_fd = fd;
    return LockStatus::Acquired;
}

void ExclusiveLock::release() {
    if (m_fd < 0)
        return;
    // The pid is cleared first, while the lock still keeps others out.
    (void)!::ftruncate(m_fd, 0);
    ::close(m_fd);
    // Marks the lock as released, so a second call, such as the destructor's, does nothing.
    m_fd = -1;
}

} // namespace velotrix
