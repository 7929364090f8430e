#include "platform/ExclusiveLock.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velotrix {
namespace {

class ExclusiveLockTest : public testing::Test {
protected:
    QString lockPath() const { return m_dir.filePath(QStringLiteral("sub/dir/store.lock")); }
    QTemporaryDir m_dir;
};

TEST_F(ExclusiveLockTest, SecondHolderIsRefusedUntilTheFirstReleases) {
    ExclusiveLock first(lockPath());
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
    EXPECT_EQ(lock.tryAcquire(), LockStatus::Acquired);
    EXPECT_TRUE(lock.isHeld());
}

TEST_F(ExclusiveLockTest, DestructionReleases) {
    {
        ExclusiveLock lock(lockPath());
        ASSERT_EQ(lock.tryAcquire(), LockStatus::Acquired);
    }
    EXPECT_FALSE(QFileInfo::exists(lockPath()));
    ExclusiveLock again(lockPath());
    EXPECT_EQ(again.tryAcquire(), LockStatus::Acquired);
}

TEST_F(ExclusiveLockTest, UncreatableLockFileFails) {
    // A regular file where the lock's directory should be.
    QFile blocker(m_dir.filePath(QStringLiteral("sub")));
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
