#include "platform/ExclusiveLock.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <utility>

namespace velotrix {

ExclusiveLock::ExclusiveLock(QString lockFilePath) : m_path(std::move(lockFilePath)) {}

ExclusiveLock::~ExclusiveLock() = default;

LockStatus ExclusiveLock::tryAcquire(QString* message) {
    if (isHeld())
        return LockStatus::Acquired;
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath())) {
        if (message)
            *message = QStringLiteral("cannot create the directory of %1").arg(m_path);
        return LockStatus::Failed;
    }
    auto file = std::make_unique<QLockFile>(m_path);
    // A lock is never taken over for its age, only when the process that holds it is gone.
    file->setStaleLockTime(0);
    if (file->tryLock(0)) {
        m_file = std::move(file);
        return LockStatus::Acquired;
    }
    if (file->error() == QLockFile::LockFailedError) {
        if (message) {
            qint64 pid = 0;
            QString host;
            QString application;
            if (file->getLockInfo(&pid, &host, &application))
                *message = QStringLiteral("the token store is already in use by another "
                                          "process (pid %1 on %2)")
                               .arg(pid)
                               .arg(host);
            else
                *message = QStringLiteral("the token store is already in use by another process");
        }
        return LockStatus::InUse;
    }
    if (message)
        *message = QStringLiteral("cannot create the lock file %1").arg(m_path);
    return LockStatus::Failed;
}

void ExclusiveLock::release() {
    m_file.reset();
}

bool ExclusiveLock::isHeld() const {
    return m_file && m_file->isLocked();
}

} // namespace velotrix
