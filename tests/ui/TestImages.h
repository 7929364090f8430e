// Images and image folders for the drawing tests.
#pragma once

#include "custom/UrlSpec.h"
#include "platform/AppDirectory.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace velotrix::test {

// A stand-in for the built-in pictures: picture N is a plain image in fallbackColor(N), 300 x
// 300 for 181, 28 x 28 for 200 and 59 x 59 otherwise, whatever size is asked for (the callers
// scale it).
QImage standInPicture(int number, QSize pixelSize = {});
QColor fallbackColor(int number);

QImage solidImage(QSize size, QColor color);

// An image entry whose path ends in name, with an authority so that it counts as downloaded.
UrlSpec downloadedImage(const QString& name);

// A fresh application directory with an images/ folder, removed with the object.
class ImageFolder {
public:
    ImageFolder();
    const AppDirectory& directory() const { return m_directory; }
    QString imagePath(const QString& name) const;
    void write(const QString& name, const QByteArray& bytes) const;
    void writePng(const QString& name, const QImage& image) const;
    QByteArray read(const QString& name) const; // empty when missing
    // Every entry under the application directory, relative, with its contents, sorted.
    QStringList listing() const;

private:
    QTemporaryDir m_root;
    AppDirectory m_directory;
};

} // namespace velotrix::test
