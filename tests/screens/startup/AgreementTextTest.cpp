// Reading the agreement in 128-byte chunks, each kept up to its first zero byte.
#include "screens/startup/AgreementText.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velotrix {
namespace {

// Repeats the 26 letters and holds no zero byte. As 128 is no multiple of 26, the second chunk
// starts with 'y' (128 % 26 = 24) and not 'a', so a chunk read twice or out of order changes the
// result.
QByteArray pattern(int size) {
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>('a' + i % 26));
    return bytes;
}

std::optional<QByteArray> readBytes(const QByteArray& content) {
    QBuffer buffer;
    buffer.setData(content);
    EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
    return readAgreementBytes(buffer);
}

TEST(AgreementBytes, ChunksAreReadToTheFirstShortOne) {
    struct Case {
        const char* name;
        QByteArray content;
        QByteArray text;
    };
    // A zero at byte 10 keeps 10 bytes of the first chunk and drops the rest of it; bytes 128 to
    // 199 follow, 82 in all. A zero at byte 130 is the third byte of the second chunk, so 130
    // bytes stay and the 44 from byte 256 on follow.
    QByteArray zeroInFirstChunk = pattern(200);
    zeroInFirstChunk[10] = '\0';
    QByteArray zeroInSecondChunk = pattern(300);
    zeroInSecondChunk[130] = '\0';
    const Case cases[] = {
        {"Empty", {}, {}},
        {"ShortOfOneChunk", pattern(127), pattern(127)},
        {"OneFullChunkAndAnEmptyOne", pattern(128), pattern(128)},
        {"TwoFullChunksAndAnEmptyOne", pattern(256), pattern(256)},
        {"ThreeChunks", pattern(300), pattern(300)},
        // Each chunk is cut at its own zero byte; reading goes on with the next chunk.
        {"ZeroInFirstChunk", zeroInFirstChunk, pattern(10) + pattern(200).mid(128)},
        {"ZeroInSecondChunk", zeroInSecondChunk, pattern(130) + pattern(300).mid(256)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readBytes(c.content), c.text) << c.name;
    }
}

// A device whose reads fail after its first chunk.
class FailingDevice : public QIODevice {
protected:
    // The first read fills the whole request, so the reader sees a full chunk and asks again; that
    // second read fails.
    qint64 readData(char* data, qint64 maxSize) override {
        if (m_served)
            return -1;
        m_served = true;
        std::fill(data, data + maxSize, 'x');
        return maxSize;
    }
    qint64 writeData(const char* /*data*/, qint64 /*size*/) override { return -1; }

private:
    bool m_served = false;
};

// The chunk already read is dropped as well: a failure must not pass for a shorter agreement.
// Unbuffered mode passes the reader's own request sizes to the device.
TEST(AgreementBytes, FailedReadGivesNothing) {
    FailingDevice device;
    ASSERT_TRUE(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    EXPECT_EQ(readAgreementBytes(device), std::nullopt);
}

class AgreementFile : public testing::Test {
protected:
    void write(const QByteArray& content) {
        QFile file(m_dir.filePath(QStringLiteral("eula.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }
    std::optional<QString> read() const { return readAgreementText(m_dir.path()); }

    QTemporaryDir m_dir;
};

// This holds only if the chunks are joined before decoding; decoded one by one, each would hold
// half a character.
TEST_F(AgreementFile, CharacterAcrossAChunkBoundaryStaysWhole) {
    // "é" in UTF-8 takes bytes 127 and 128.
    const QByteArray content = pattern(127) + QByteArray("\xc3\xa9") + pattern(5);
    write(content);
    EXPECT_EQ(read(), QString::fromLocal8Bit(content));
}

TEST_F(AgreementFile, NothingToShowIsNoAgreement) {
    EXPECT_EQ(read(), std::nullopt) << "missing";
    write({});
    EXPECT_EQ(read(), std::nullopt) << "empty";
    // The length is given because the literal starts with a zero; without it the array would be
    // empty and repeat the case above.
    write(QByteArray("\0text", 5));
    EXPECT_EQ(read(), std::nullopt) << "zero byte first";
}

// The name exists here but cannot be opened as a file, which must give the same result as a
// missing one.
TEST_F(AgreementFile, DirectoryInItsPlaceCannotBeRead) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("eula.txt")));
    EXPECT_EQ(read(), std::nullopt);
}

} // namespace
} // namespace velotrix
