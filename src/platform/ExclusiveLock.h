// An exclusive lock between processes on one lock file, held until release() or
// destruction. A lock left by a process that died is taken over.
#pragma once

#include <QString>
#include <memory>

class QLockFile;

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

    // Tries once, without waiting. The directory of the lock file is created when missing.
    // message (may be null) receives one line for the user when the lock is not acquired.
    LockStatus tryAcquire(QString* message = nullptr);
    void release();
    bool isHeld() const;
    const QString& path() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_file;
};

} // namespace velotrix
