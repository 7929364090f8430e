/*
 * Checks how rendered pictures are kept on disk and read back by a later start. One group of tests
 * writes and reads single files directly and expects a file that does not match to be rejected.
 * The other goes through keptBuiltinPicture, which uses the folder last given to
 * keepRenderedPicturesIn; giving it the folder again stands for a new start. Whatever happens to
 * the files, the caller must still get the picture, rendered anew if need be.
 */
#include "ui/KeptPictures.h"

#include "ui/BuiltinPictures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace velotrix {
namespace {

// Both numbers appear in the names of the kept files, which a test below looks for.
constexpr int background = 181;
constexpr int menuIcon = 185;

// Width and height differ, so swapping them is noticed, and the colour changes along both axes, so
// shifted rows or columns are too. The factors stay within a byte: at x = 6 red is 180 and alpha
// 102, at y = 4 green is 200. Only ARGB32 gets varying alpha; RGB32 stays opaque.
QImage gradient(QImage::Format format) {
    QImage image(7, 5, format);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(
                x, y, qRgba(30 * x, 50 * y, 200, format == QImage::Format_ARGB32 ? 17 * x : 255));
    return image;
}

class KeptPicturesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        keepRenderedPicturesIn(folder());
    }
    // The folder setting outlives the fixture, so it is cleared before m_dir removes the
    // directory. Otherwise a later test could write to a path that is gone.
    void TearDown() override { keepRenderedPicturesIn(QString()); }

    // Two levels that the fixture does not create, so keeping a picture has to make both.
    QString folder() const { return m_dir.filePath(QStringLiteral("cache/pictures")); }
    QStringList files() const { return QDir(folder()).entryList(QDir::Files); }
    // A later start of the program: the same folder, nothing written yet in this process.
    void nextStart() { keepRenderedPicturesIn(folder()); }

    QTemporaryDir m_dir;
};

TEST_F(KeptPicturesTest, AFileReadsBackAsWrittenAndOnlyAsExpected) {
    const QString path = m_dir.filePath(QStringLiteral("p.pixels"));
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
        const QImage image = gradient(format);
        ASSERT_TRUE(writeKeptPicture(path, image));
        const std::optional<QImage> read = readKeptPicture(path, image.size());
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->format(), format);
        EXPECT_EQ(*read, image);
        // 5 by 7 has the same 35 pixels as 7 by 5, so a check of the byte count alone would accept
        // it. The invalid QSize() must not act as a wildcard either.
        EXPECT_FALSE(readKeptPicture(path, QSize(5, 7)).has_value());
        EXPECT_FALSE(readKeptPicture(path, QSize()).has_value());
    }
    // Only the two 32-bit formats are shown to be kept. A 16-bit image and a null image must be
    // reported as not written.
    EXPECT_FALSE(writeKeptPicture(
        path, gradient(QImage::Format_RGB32).convertToFormat(QImage::Format_RGB16)));
    EXPECT_FALSE(writeKeptPicture(path, QImage()));
    EXPECT_FALSE(readKeptPicture(m_dir.filePath(QStringLiteral("missing")), QSize(7, 5)));
}

// An image read from a file keeps its pixels when a later rendering replaces the file or the
// file is removed, and a change made to it leaves the file as it was.
TEST_F(KeptPicturesTest, AnImageReadOutlivesItsFileAndChangesOnlyItself) {
    const QString path = m_dir.filePath(QStringLiteral("p.pixels"));
    const QImage first = gradient(QImage::Format_ARGB32);
    ASSERT_TRUE(writeKeptPicture(path, first));
    std::optional<QImage> read = readKeptPicture(path, first.size());
    ASSERT_TRUE(read.has_value());

    // The copy shares its pixels with *read until setPixel detaches it, so the change must reach
    // neither *read nor the file.
    QImage changed = *read;
    changed.setPixel(0, 0, qRgba(1, 2, 3, 4));
    EXPECT_EQ(*read, first);
    ASSERT_TRUE(readKeptPicture(path, first.size()).has_value()) << "the file is unchanged";

    QImage second = first.copy();
    second.fill(qRgba(9, 9, 9, 9));
    ASSERT_TRUE(writeKeptPicture(path, second));
    EXPECT_EQ(*read, first);
    EXPECT_EQ(readKeptPicture(path, first.size()), second);
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(*read, first);
    // Releases the first image, after which the changed copy must still have its own pixels.
    read.reset();
    EXPECT_EQ(changed.pixel(0, 0), qRgba(1, 2, 3, 4));
}

TEST_F(KeptPicturesTest, ADamagedFileIsNotRead) {
    const QString path = m_dir.filePath(QStringLiteral("p.pixels"));
    const QImage image = gradient(QImage::Format_RGB32);
    struct Damage {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*apply)(QByteArray&);
    };
    // The offsets tie these cases to the file layout: byte 3 lies in the magic, 8 in the width, 12
    // in the height and 16 in the format. If the layout changes they must move along, or a case
    // would damage something other than its name says.
    const Damage damages[] = {
        {"cut short", [](QByteArray& bytes) { bytes.chop(1); }},
        {"a pixel changed", [](QByteArray& bytes) { bytes[bytes.size() - 2] ^= 1; }},
        {"rows lost to zeros", [](QByteArray& bytes) { bytes.replace(28, 40, QByteArray(40, 0)); }},
        {"one byte more", [](QByteArray& bytes) { bytes.append('\0'); }},
        {"other magic", [](QByteArray& bytes) { bytes[3] = 'Q'; }},
        {"other width",
         [](QByteArray& bytes) {
             // Swaps 7 by 5 into 5 by 7, so the pixel count still fits the length of the file.
             bytes[8] = 5;
             bytes[12] = 7;
         }},
        {"16-bit format",
         [](QByteArray& bytes) { bytes[16] = static_cast<char>(QImage::Format_RGB16); }},
    };
    for (const Damage& damage : damages) {
        // Written anew each round, so the damages do not add up.
        ASSERT_TRUE(writeKeptPicture(path, image));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        damage.apply(bytes);
        // Reading left the position at the end, so the file is emptied and rewound before the
        // damaged bytes go in.
        ASSERT_TRUE(file.resize(0) && file.seek(0) && file.write(bytes) == bytes.size());
        // Closing flushes the bytes, so the read below sees the damage.
        file.close();
        EXPECT_FALSE(readKeptPicture(path, image.size()).has_value()) << damage.name;
    }
}

TEST_F(KeptPicturesTest, AStartReadsWhatTheStartBeforeRendered) {
    const QSize size(48, 64);
    const QImage rendered = keptBuiltinPicture(background, size);
    EXPECT_EQ(rendered, builtinPicture(background, size));
    ASSERT_EQ(files().size(), 1);
    const QString path = QDir(folder()).filePath(files().first());

    // Marked pixels in the file show that the next start reads it instead of rendering.
    QImage marked = rendered;
    marked.setPixel(0, 0, qRgb(1, 2, 3));
    ASSERT_TRUE(writeKeptPicture(path, marked));
    nextStart();
    EXPECT_EQ(keptBuiltinPicture(background, size), marked);

    // A file that no longer reads back is rendered again.
    ASSERT_TRUE(QFile::resize(path, 100));
    nextStart();
    // The pixels alone need 48 * 64 * 4 = 12288 bytes, so the file cut to 100 cannot hold them.
    // Getting the unmarked picture shows that it was rendered again.
    EXPECT_EQ(keptBuiltinPicture(background, size), rendered);
}

TEST_F(KeptPicturesTest, EachPictureKeepsOneFileOfTheSizeItsStartDrew) {
    keptBuiltinPicture(menuIcon, QSize(30, 30));
    keptBuiltinPicture(background, QSize(48, 64));
    // A resized window: other sizes are rendered, not written.
    EXPECT_EQ(keptBuiltinPicture(background, QSize(60, 80)),
              builtinPicture(background, QSize(60, 80)));
    EXPECT_EQ(files().size(), 2);

    nextStart();
    // The first size drawn in this start replaces the 48 by 64 file. The menu icon is not drawn
    // here, yet its file stays, so there are still two.
    keptBuiltinPicture(background, QSize(60, 80));
    const QStringList kept = files();
    ASSERT_EQ(kept.size(), 2);
    EXPECT_TRUE(kept.filter(QStringLiteral("picture-181-60x80-")).size() == 1)
        << kept.join(' ').toStdString();
    EXPECT_TRUE(kept.filter(QStringLiteral("picture-185-30x30-")).size() == 1)
        << kept.join(' ').toStdString();
}

TEST_F(KeptPicturesTest, WithoutAFolderNothingIsWritten) {
    keepRenderedPicturesIn(QString());
    EXPECT_EQ(keptBuiltinPicture(menuIcon, QSize(30, 30)), builtinPicture(menuIcon, QSize(30, 30)));
    EXPECT_FALSE(QDir(folder()).exists());
    // A folder that cannot be made: the picture is still drawn.
    QFile blocker(m_dir.filePath(QStringLiteral("cache")));
    // A plain file now stands where the parent directory should be. This works only because
    // nothing earlier in the test made that directory.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    keepRenderedPicturesIn(folder());
    EXPECT_EQ(keptBuiltinPicture(menuIcon, QSize(30, 30)), builtinPicture(menuIcon, QSize(30, 30)));
}

} // namespace
} // namespace velotrix
