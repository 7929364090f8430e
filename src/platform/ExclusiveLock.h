// An exclusive lock between processes on one lock file, held until release() or destruction.
// It is an operating-system lock (flock) on the open file: the kernel drops it when the
// holding process ends in any way, so a killed holder never leaves a lock behind. The lock
// file itself stays in place (removing it would let two processes lock different files of
// the same name); it holds the holder's process id, for the message only.
#pragma once

#include <QString>

namespace velotrix {

enum class LockStatus {
    Acquired, // this object holds the lock
    InUse,    // another process holds it
    Failed    // the lock file could not be created (missing rights, no such directory)
};

class ExclusiveLock {
public:
    explicit ExclusiveLock(QString lockFilePath);
    ~ExclusiveLock();
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

    // Tries once, without waiting. Missing folders of the lock file are created private to
    // the user (0700), the lock file itself 0600. message (may be null) receives one line
    // for the user when the lock is not acquired.
    LockStatus tryAcquire(QString* message = nullptr);
    void release();
    bool isHeld() const { return m_fd >= 0; }
    const QString& path() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace velotrix
