// The lock between processes, with a real second process (store_lock_holder).
#include "ProgramRun.h"
#include "StoreTestSupport.h"
#include "store/TokenStore.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace velotrix {
namespace {

using test::providerKey;
using test::storeFilePath;

// Each test gets its own directory and holder process, so a lock left by one test can't affect
// another.
class StoreLock : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // Also runs when an assertion ended the test early. A holder waits on its standard input and
    // would otherwise still be running; the wait lets it finish before the directory is removed.
    void TearDown() override {
        if (m_holder.state() != QProcess::NotRunning) {
            m_holder.kill();
            m_holder.waitForFinished();
        }
    }

    static QStringList arguments(const char* mode, const QString& dir) {
        return {QString::fromLatin1(mode), dir, providerKey};
    }

    // Starts a holder and waits until it reports that it has the lock.
    void startHolder() {
        m_holder.start(QStringLiteral(VELOTRIX_STORE_LOCK_HOLDER), arguments("hold", m_dir.path()));
        ASSERT_TRUE(m_holder.waitForStarted());
        QByteArray out;
        // Output may arrive in pieces, so it is collected up to the line end. The wait returns
        // false after ten seconds without data or when the holder exits, which ends the loop and
        // makes the comparison below fail.
        while (!out.contains('\n') && m_holder.waitForReadyRead(10000))
            out += m_holder.readAllStandardOutput();
        ASSERT_EQ(out, "locked\n");
    }

    // Runs a one-shot try in another process; returns its exit code.
    int tryInChild(QString* output = nullptr) const {
        // Passes the same directory and key as the tests' own store, so both processes compete for
        // one lock.
        const test::ProgramRun child =
            test::runProgram(VELOTRIX_STORE_LOCK_HOLDER,
                             {"try", m_dir.path().toStdString(), providerKey.toStdString()});
        if (output)
            *output = QString::fromLocal8Bit(child.out);
        return child.exitCode;
    }

    QTemporaryDir m_dir;
    QProcess m_holder;
};

TEST_F(StoreLock, SecondProcessIsRefusedWhileTheFirstHoldsTheStore) {
    startHolder();
    TokenStore store(providerKey, m_dir.path());
    QString message;
    EXPECT_EQ(store.lock(&message), LockStatus::InUse);
    EXPECT_TRUE(message.contains(QStringLiteral("already in use"))) << message.toStdString();
    EXPECT_FALSE(store.isLocked());
    store.setUserId(QStringLiteral("intruder"));
    // Without the lock save must refuse and write nothing. The holder itself never saves, so a
    // store file on disk could only come from this call.
    EXPECT_FALSE(store.save());
    EXPECT_FALSE(QFileInfo::exists(storeFilePath(m_dir)));

    // Once the holder ends, the store is free.
    m_holder.closeWriteChannel();
    // The closed channel ends the holder's read loop. Without the wait, the next attempt could
    // come while the lock is still held.
    ASSERT_TRUE(m_holder.waitForFinished());
    EXPECT_EQ(m_holder.exitCode(), 0);
    // The same object that was refused may try again.
    EXPECT_EQ(store.lock(), LockStatus::Acquired);
    EXPECT_TRUE(store.save());
}

TEST_F(StoreLock, LockOfAKilledProcessIsTakenOver) {
    startHolder();
    // A killed process runs no destructors, so the lock is not given back in the regular way and
    // must still be obtainable.
    m_holder.kill();
    ASSERT_TRUE(m_holder.waitForFinished());
    TokenStore store(providerKey, m_dir.path());
    EXPECT_EQ(store.lock(), LockStatus::Acquired);
}

TEST_F(StoreLock, ChildIsRefusedWhileThisProcessHoldsTheStore) {
    TokenStore store(providerKey, m_dir.path());
    ASSERT_EQ(store.lock(), LockStatus::Acquired);
    QString output;
    // 3 is the helper's exit code for a store in use; 0 means that it got the lock.
    EXPECT_EQ(tryInChild(&output), 3);
    EXPECT_TRUE(output.contains(QStringLiteral("already in use"))) << output.toStdString();
}

TEST_F(StoreLock, LockEndsWithTheStore) {
    {
        // The inner scope destroys the store, and that alone must release the lock.
        TokenStore store(providerKey, m_dir.path());
        ASSERT_EQ(store.lock(), LockStatus::Acquired);
    }
    EXPECT_EQ(tryInChild(), 0);
}

TEST_F(StoreLock, OtherProvidersStoreIsNotLocked) {
    // Same directory, different key: the lock belongs to one provider's store, not to the
    // directory.
    TokenStore other(QStringLiteral("OTHER"), m_dir.path());
    ASSERT_EQ(other.lock(), LockStatus::Acquired);
    EXPECT_EQ(tryInChild(), 0);
}

TEST_F(StoreLock, LockFileLiesBesideTheStoreFileButIsNotQSettingsOwn) {
    const TokenStore store(providerKey, m_dir.path());
    EXPECT_EQ(QFileInfo(store.lockFilePath()).absolutePath(),
              QFileInfo(storeFilePath(m_dir)).absolutePath());
    // QSettings puts its own lock at the settings file's path plus ".lock" while it writes, so a
    // store lock of that name would collide with it during save.
    EXPECT_NE(store.lockFilePath(), storeFilePath(m_dir) + QStringLiteral(".lock"));
}

} // namespace
} // namespace velotrix
