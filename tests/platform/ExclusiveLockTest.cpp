/*
 * Checks that an ExclusiveLock admits one holder at a time and tells a lock in use from one that
 * cannot be made. The tests set several lock objects on the same path and compare the status,
 * isHeld() and the message. What locks is the holder and not the file's existence, so files left
 * behind must not block.
 */
#include "platform/ExclusiveLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velotrix {
namespace {

class ExclusiveLockTest : public testing::Test {
protected:
    // Neither sub nor sub/dir exists at first, so tryAcquire() has to create both.
    QString lockPath() const { return m_dir.filePath(QStringLiteral("sub/dir/store.lock")); }
    QTemporaryDir m_dir;
};

TEST_F(ExclusiveLockTest, SecondHolderIsRefusedUntilTheFirstReleases) {
    ExclusiveLock first(lockPath());
    // Both objects live in one process, so the refusal must work between objects too. Record locks
    // of fcntl, which belong to the process, would let the second one in.
    ExclusiveLock second(lockPath());
    ASSERT_EQ(first.tryAcquire(), LockStatus::Acquired);
    EXPECT_TRUE(QFileInfo::exists(lockPath()));

    QString message;
    EXPECT_EQ(second.tryAcquire(&message), LockStatus::InUse);
    EXPECT_FALSE(second.isHeld());
    EXPECT_TRUE(message.contains(QStringLiteral("already in use"))) << message.toStdString();

    first.release();
    EXPECT_FALSE(first.isHeld());
    EXPECT_EQ(second.tryAcquire(), LockStatus::Acquired);
    EXPECT_TRUE(second.isHeld());
}

TEST_F(ExclusiveLockTest, AcquiringTwiceKeepsTheLock) {
    ExclusiveLock lock(lockPath());
    ASSERT_EQ(lock.tryAcquire(), LockStatus::Acquired);
    // The object must not take its own lock for someone else's and answer InUse.
    EXPECT_EQ(lock.tryAcquire(), LockStatus::Acquired);
    EXPECT_TRUE(lock.isHeld());
}

TEST_F(ExclusiveLockTest, DestructionReleases) {
    {
        ExclusiveLock lock(lockPath());
        ASSERT_EQ(lock.tryAcquire(), LockStatus::Acquired);
    }
    // The file stays (removing it could let two holders lock two files of one name); it no
    // longer locks anything.
    ExclusiveLock again(lockPath());
    EXPECT_EQ(again.tryAcquire(), LockStatus::Acquired);
}

TEST_F(ExclusiveLockTest, LeftoverLockFilesOfAnyContentDoNotBlock) {
    // What a killed holder of an older kind of lock left: an empty file, or a stranger's pid.
    for (const QByteArray& content : {QByteArray(), QByteArray("1\nhost\napp\n")}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(lockPath()).absolutePath()));
        QFile leftover(lockPath());
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly | QIODevice::Truncate));
        leftover.write(content);
        leftover.close();
        // Destroyed at the end of each round, which frees the path for the next content.
        ExclusiveLock lock(lockPath());
        EXPECT_EQ(lock.tryAcquire(), LockStatus::Acquired);
    }
}

TEST_F(ExclusiveLockTest, LockFileAndTheFoldersItCreatesArePrivate) {
    // With a umask of 0 the modes found below are those the lock asked for; a stricter umask could
    // hide a mode that is too wide. It is put back before the first assertion, so that a failure
    // does not leave it changed for later tests.
    const mode_t saved = ::umask(0);
    ExclusiveLock lock(lockPath());
    const LockStatus status = lock.tryAcquire();
    ::umask(saved);
    ASSERT_EQ(status, LockStatus::Acquired);
    const auto modeOf = [](const QString& path) {
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        // Drops the file type bits and keeps the permissions.
        return info.st_mode & 07777;
    };
    EXPECT_EQ(modeOf(lockPath()), mode_t{0600});
    EXPECT_EQ(modeOf(m_dir.filePath(QStringLiteral("sub/dir"))), mode_t{0700});
    // The parent is checked as well, since a folder made on the way could get another mode than
    // the last one.
    EXPECT_EQ(modeOf(m_dir.filePath(QStringLiteral("sub"))), mode_t{0700});
}

TEST_F(ExclusiveLockTest, TheRefusalNamesTheHoldersProcess) {
    ExclusiveLock first(lockPath());
    ASSERT_EQ(first.tryAcquire(), LockStatus::Acquired);
    ExclusiveLock second(lockPath());
    QString message;
    EXPECT_EQ(second.tryAcquire(&message), LockStatus::InUse);
    // Both locks belong to this process, so the holder's pid is our own.
    EXPECT_TRUE(message.contains(QStringLiteral("(pid %1)").arg(::getpid())))
        << message.toStdString();
}

TEST_F(ExclusiveLockTest, UncreatableLockFileFails) {
    // A regular file where the lock's directory should be.
    QFile blocker(m_dir.filePath(QStringLiteral("sub")));
    // With a file named sub, the folder sub/dir cannot be made. The answer must be Failed and not
    // InUse, as nobody holds the lock.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ExclusiveLock lock(lockPath());
    QString message;
    EXPECT_EQ(lock.tryAcquire(&message), LockStatus::Failed);
    EXPECT_FALSE(lock.isHeld());
    EXPECT_FALSE(message.isEmpty());
}

} // namespace
} // namespace velotrix
