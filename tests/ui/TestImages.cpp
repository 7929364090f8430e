/*
 * Makes single-colour images in memory and keeps a temporary folder of files that tests write,
 * read back and compare. A picture number picks a colour, and that colour fills a square, so one
 * pixel can tell a test which picture was drawn. PNG images are encoded into a buffer first and
 * then go through the same write path as raw bytes.
 */
#include "TestImages.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

namespace velotrix::test {

// Red rises as green falls, so each number from 0 to 255 has its own colour: 181 gives (181, 74,
// 40). Outside that range QColor is invalid.
QColor fallbackColor(int number) {
    return QColor(number, 255 - number, 40);
}

QImage solidImage(QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

QImage standInPicture(int number, QSize /*pixelSize*/) {
    const int side = number == 181 ? 300 : number == 200 ? 28 : 59;
    return solidImage(QSize(side, side), fallbackColor(number));
}

UrlSpec downloadedImage(const QString& name) {
    UrlSpec image;
    image.scheme = QStringLiteral("http");
    image.authority = QStringLiteral("images.example");
    image.path = QStringLiteral("/branding/") + name;
    return image;
}

// m_directory is built from m_root.path(), so m_root has to stay declared before it.
ImageFolder::ImageFolder() : m_directory(m_root.path()) {
    EXPECT_TRUE(m_root.isValid());
    EXPECT_TRUE(QDir(m_root.path()).mkdir(QStringLiteral("images")));
}

QString ImageFolder::imagePath(const QString& name) const {
    return m_directory.filePath(QStringLiteral("images/") + name);
}

// A failed ASSERT leaves only this function; the calling test is marked as failed but runs on.
void ImageFolder::write(const QString& name, const QByteArray& bytes) const {
    QFile file(imagePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void ImageFolder::writePng(const QString& name, const QImage& image) const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    write(name, bytes);
}

QByteArray ImageFolder::read(const QString& name) const {
    QFile file(imagePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QStringList ImageFolder::listing() const {
    QStringList entries;
    const QDir root(m_root.path());
    QDirIterator it(m_root.path(),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QString entry = root.relativeFilePath(path);
        // A directory can't be opened as a file, so it is listed by path alone, while an empty
        // file ends in "=". Bytes 01 ff in a.png give "images/a.png=01ff".
        if (file.open(QIODevice::ReadOnly))
            entry += QLatin1Char('=') + QString::fromLatin1(file.readAll().toHex());
        entries << entry;
    }
    // QDirIterator promises no order, so two listings can be compared only once sorted.
    entries.sort();
    return entries;
}

} // namespace velotrix::test
