// The durable writer: every single failed file call leaves the old file as it was and no
// temporary file behind; new files are private; leftovers of a crash are removed, and only
// those.
#include "platform/DurableFile.h"

#include "FailingFileCalls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace velotrix {
namespace {

using test::FailingFileCalls;

const QByteArray oldBytes("[rsHttp]\nCSSHIFT=0\nDV=old\n");
const QByteArray newBytes("[rsHttp]\nCSSHIFT=-3600\nDV=new, and longer than the old one\n");

class DurableFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString target() const { return m_dir.filePath(QStringLiteral("BANK1.conf")); }
    QStringList folderEntries() const {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    void writeOld() const {
        QFile file(target());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(oldBytes), oldBytes.size());
    }
    QByteArray content() const {
        QFile file(target());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static mode_t modeOf(const QString& path) {
        struct stat status {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        return status.st_mode & 07777;
    }

    QTemporaryDir m_dir;
};

TEST_F(DurableFileTest, EachFailedCallLeavesTheOldFileAndNoTemporaryFile) {
    // The calls of a save that succeeds, in order.
    writeOld();
    FailingFileCalls counting(0);
    ASSERT_TRUE(replaceFileDurably(target(), newBytes, nullptr, counting));
    const std::vector<std::string> expected{"create", "write",       "sync", "close", "link",
                                            "rename", "open-folder", "sync", "close", "remove"};
    EXPECT_EQ(counting.calls(), expected);

    for (size_t index = 0; index < expected.size(); ++index) {
        const int n = static_cast<int>(index) + 1;
        SCOPED_TRACE(testing::Message() << "call " << n << " fails: " << expected[index]);
        writeOld();
        FailingFileCalls failing(n, n == 2 ? ENOSPC : EIO);
        QString error;
        const bool saved = replaceFileDurably(target(), newBytes, &error, failing);
        ASSERT_TRUE(failing.failed());
        if (expected[index] == "remove") {
            // The extra name of the old content could not be removed: the save is complete,
            // the leftover goes at the next open.
            EXPECT_TRUE(saved);
            EXPECT_EQ(content(), newBytes);
            EXPECT_EQ(removeDurableLeftovers(target()), 1);
        } else {
            EXPECT_FALSE(saved);
            EXPECT_FALSE(error.isEmpty());
            EXPECT_EQ(content(), oldBytes);
        }
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("BANK1.conf")});
    }
}

TEST_F(DurableFileTest, FailedFolderSyncOfANewFileLeavesNoFile) {
    // No old file (the link finds none): open-folder is the seventh call.
    FailingFileCalls failing(7);
    EXPECT_FALSE(replaceFileDurably(target(), newBytes, nullptr, failing));
    EXPECT_STREQ(failing.failedCall(), "open-folder");
    EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(u' ').toStdString();
}

// A write that takes a few bytes at a time.
class TricklingFileCalls : public FileCalls {
public:
    ssize_t write(int fd, const void* data, size_t size) override {
        ++writes;
        return FileCalls::write(fd, data, size < 3 ? size : 3);
    }
    int writes = 0;
};

// A file system without hard links.
class LinklessFileCalls : public FileCalls {
public:
    int link(const char*, const char*) override {
        errno = EPERM;
        return -1;
    }
};

TEST_F(DurableFileTest, ShortWritesAreContinuedAndFileSystemsWithoutLinksStillSave) {
    writeOld();
    TricklingFileCalls trickling;
    ASSERT_TRUE(replaceFileDurably(target(), newBytes, nullptr, trickling));
    EXPECT_EQ(content(), newBytes);
    EXPECT_GT(trickling.writes, newBytes.size() / 3);

    LinklessFileCalls linkless;
    ASSERT_TRUE(replaceFileDurably(target(), oldBytes, nullptr, linkless));
    EXPECT_EQ(content(), oldBytes);
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("BANK1.conf")});
}

TEST_F(DurableFileTest, TheFileIsPrivateWhateverTheUmask) {
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << mask);
        const mode_t saved = ::umask(mask);
        const bool written = replaceFileDurably(target(), newBytes);
        ::umask(saved);
        ASSERT_TRUE(written);
        EXPECT_EQ(modeOf(target()), mode_t{0600});
    }
}

TEST_F(DurableFileTest, AFileThatIsAFolderIsNotReplaced) {
    ASSERT_TRUE(QDir().mkpath(target()));
    QString error;
    EXPECT_FALSE(replaceFileDurably(target(), newBytes, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("rename"))) << error.toStdString();
    EXPECT_TRUE(QFileInfo(target()).isDir());
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("BANK1.conf")});
}

TEST_F(DurableFileTest, OnlyTheWritersOwnLeftoversAreRemoved) {
    const QStringList leftovers{QStringLiteral("BANK1.conf.save-AbC123"),
                                QStringLiteral("BANK1.conf.save-zz9900-old")};
    const QStringList others{QStringLiteral("BANK1.conf"),
                             QStringLiteral("BANK1.conf.lock"),
                             QStringLiteral("BANK1.conf.process.lock"),
                             QStringLiteral("BANK1.conf.Xy12ab"), // not this writer's name
                             QStringLiteral("BANK1.conf.save-AbC12"),
                             QStringLiteral("BANK1.conf.save-AbC1234"),
                             QStringLiteral("BANK1.conf.save-AbC_23"),
                             QStringLiteral("BANK1.conf.save-AbC12\u00E9"),
                             QStringLiteral("BANK1.conf.save-AbC123-old-old"),
                             QStringLiteral("BANK1.conf.save-AbC123-new"),
                             QStringLiteral("BANK2.conf.save-AbC123"),
                             QStringLiteral("xBANK1.conf.save-AbC123")};
    for (const QString& name : leftovers + others) {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A folder with a leftover's name is not a file the writer made.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("BANK1.conf.save-Folder")));

    EXPECT_EQ(removeDurableLeftovers(target()), 2);
    QStringList expected = others;
    expected.append(QStringLiteral("BANK1.conf.save-Folder"));
    expected.sort();
    QStringList present = folderEntries();
    present.sort();
    EXPECT_EQ(present, expected);
}

// A reader that caches the file by its size and time, as QSettings does, sees every new
// content, also one of the same size written right after the one it read.
TEST_F(DurableFileTest, ACachingReaderSeesEachNewContentOfTheSameSize) {
    for (int round = 0; round < 20; ++round) {
        const QByteArray value = QByteArray::number(1000 + round);
        ASSERT_TRUE(replaceFileDurably(target(), "[rsHttp]\nDV=" + value + "\n"));
        const QSettings settings(target(), QSettings::IniFormat);
        EXPECT_EQ(settings.value(QStringLiteral("rsHttp/DV")).toByteArray(), value)
            << "round " << round;
    }
}

} // namespace
} // namespace velotrix
