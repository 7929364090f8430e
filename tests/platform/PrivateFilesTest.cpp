// Private folders and bounded reads: new folders are 0700 whatever the umask, existing ones
// are left alone; a file larger than the limit, or no regular file at all, is refused at
// once without being read.
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velotrix {
namespace {

// Gives the permission bits with setuid, setgid and sticky, masking off the file type that st_mode
// also holds. If stat fails, the test is marked as failed and the zeroed struct yields 0.
mode_t modeOf(const QString& path) {
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

// Gives each test its own temporary folder, which QTemporaryDir removes with its contents when the
// fixture is destroyed.
class PrivateFilesTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const char* relative) const {
        return m_dir.filePath(QString::fromLatin1(relative));
    }
    // The assertions end just this helper when they fail, not the calling test, which is marked as
    // failed but runs on.
    void writeFile(const QString& file, const QByteArray& bytes) const {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    QTemporaryDir m_dir;
};

TEST_F(PrivateFilesTest, NewFoldersArePrivateWhateverTheUmaskAndOldOnesAreKept) {
    ASSERT_TRUE(QDir().mkdir(path("shared")));
    // Sets the mode explicitly, since the mode mkdir gives depends on the umask of whoever runs
    // the tests.
    ASSERT_EQ(::chmod(QFile::encodeName(path("shared")).constData(), 0755), 0);
    // The two masks err in opposite directions. Mask 0 removes nothing, so too wide a requested
    // mode would show; 0277 would turn 0700 into 0500, leaving the owner unable to create the next
    // folder inside.
    for (const mode_t mask : {mode_t{0}, mode_t{0277}}) {
        const QString inner = mask == 0 ? path("shared/a/b") : path("shared/c/d");
        // The umask belongs to the whole process. It is put back before the assertion below,
        // because a failing ASSERT_TRUE returns at once and would leave the mask set for later
        // tests.
        const mode_t saved = ::umask(mask);
        const bool made = makePrivateFolders(inner);
        ::umask(saved);
        ASSERT_TRUE(made);
        EXPECT_EQ(modeOf(inner), mode_t{0700});
        // The folder in between, a or c, is new as well and must be just as private as the
        // innermost one.
        EXPECT_EQ(modeOf(QFileInfo(inner).absolutePath()), mode_t{0700});
    }
    EXPECT_EQ(modeOf(path("shared")), mode_t{0755});
    EXPECT_TRUE(makePrivateFolders(path("shared"))); // exists: nothing to do
}

// A regular file stands where a parent folder is needed, so creation must fail and fill in the
// error text.
TEST_F(PrivateFilesTest, AFileInTheWayOfAFolderFails) {
    writeFile(path("blocker"), "x");
    QString error;
    EXPECT_FALSE(makePrivateFolders(path("blocker/inner"), &error));
    EXPECT_FALSE(error.isEmpty());
}

// The limit is inclusive: 100 bytes with limit 100 are read, with limit 99 they are too large. The
// buffer still holds the 100 bytes from the first call, so finding it empty afterwards proves that
// a refusal clears it.
TEST_F(PrivateFilesTest, FilesUpToTheLimitAreReadWhole) {
    const QByteArray bytes(100, 'x');
    writeFile(path("store"), bytes);
    QByteArray read;
    EXPECT_EQ(readBoundedFile(path("store"), 100, read), BoundedReadStatus::Read);
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(readBoundedFile(path("store"), 99, read), BoundedReadStatus::TooLarge);
    EXPECT_TRUE(read.isEmpty());
    EXPECT_EQ(readBoundedFile(path("missing"), 100, read), BoundedReadStatus::Missing);
    writeFile(path("empty"), {});
    // An empty file counts as read successfully, which keeps it distinct from a missing one.
    EXPECT_EQ(readBoundedFile(path("empty"), 100, read), BoundedReadStatus::Read);
    EXPECT_TRUE(read.isEmpty());
}

TEST_F(PrivateFilesTest, AHugeSparseFileIsRefusedWithoutReadingIt) {
    QFile sparse(path("huge"));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    ASSERT_TRUE(sparse.resize(qint64{2} << 30)); // 2 GiB of holes
    sparse.close();
    QElapsedTimer timer;
    timer.start();
    QByteArray read;
    // The size of 2147483648 bytes is far above the limit of 65536.
    EXPECT_EQ(readBoundedFile(path("huge"), 64 * 1024, read), BoundedReadStatus::TooLarge);
    EXPECT_LT(timer.elapsed(), 1000); // reading it would take many seconds
    EXPECT_TRUE(read.isEmpty());
}

TEST_F(PrivateFilesTest, WhatIsNoRegularFileIsUnreadableAndNeverWaitedFor) {
    ASSERT_TRUE(QDir().mkdir(path("folder")));
    // No process opens the other end, so a blocking open would hang the whole test run rather than
    // fail this one test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    QByteArray read;
    EXPECT_EQ(readBoundedFile(path("folder"), 100, read), BoundedReadStatus::Unreadable);
    // Opening a FIFO for reading would wait for a writer that never comes.
    EXPECT_EQ(readBoundedFile(path("fifo"), 100, read), BoundedReadStatus::Unreadable);
}

} // namespace
} // namespace velotrix
