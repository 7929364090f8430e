#include "ui/KeptPictures.h"

#include "platform/PrivateFiles.h"
#include "ui/BuiltinPictures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <array>
#include <cstring>
#include <mutex>
#include <set>

namespace velotrix {
namespace {

constexpr char magic[8] = {'V', 'L', 'X', 'P', 'I', 'C', '0', '1'};
constexpr qint64 headerSize = sizeof(magic) + 3 * sizeof(quint32);
constexpr int bytesPerPixel = 4;

bool isKeptFormat(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32;
}

struct KeptState {
    std::mutex lock;
    QString folder;
    std::set<int> written; // pictures whose first rendering in this process was handled
};

KeptState& state() {
    static KeptState kept;
    return kept;
}

QString picturePrefix(int number) {
    return QStringLiteral("picture-%1-").arg(number);
}

// The artwork's digest is in the name, so a program with new artwork never reads old pixels.
QString pictureFileName(int number, QSize size) {
    const QByteArray digest =
        QCryptographicHash::hash(builtinPictureArtwork(number), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    return picturePrefix(number) + QStringLiteral("%1x%2-%3.pixels")
                                       .arg(size.width())
                                       .arg(size.height())
                                       .arg(QString::fromLatin1(digest));
}

void removeOtherFiles(QDir folder, int number, const QString& kept) {
    const QString prefix = picturePrefix(number);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (name.startsWith(prefix) && name != kept)
            folder.remove(name);
    }
}

} // namespace

void keepRenderedPicturesIn(const QString& folder) {
    KeptState& kept = state();
    const std::lock_guard<std::mutex> guard(kept.lock);
    kept.folder = folder;
    kept.written.clear();
}

bool writeKeptPicture(const QString& path, const QImage& image) {
    if (image.isNull() || !isKeptFormat(image.format()))
        return false;
    std::array<char, headerSize> header{};
    std::memcpy(header.data(), magic, sizeof(magic));
    qToLittleEndian<quint32>(static_cast<quint32>(image.width()), header.data() + 8);
    qToLittleEndian<quint32>(static_cast<quint32>(image.height()), header.data() + 12);
    qToLittleEndian<quint32>(static_cast<quint32>(image.format()), header.data() + 16);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    bool written = file.write(header.data(), headerSize) == headerSize;
    const qint64 rowBytes = static_cast<qint64>(image.width()) * bytesPerPixel;
    for (int row = 0; written && row < image.height(); ++row) {
        written = file.write(reinterpret_cast<const char*>(image.constScanLine(row)), rowBytes) ==
                  rowBytes;
    }
    if (!written) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QImage> readKeptPicture(const QString& path, QSize expected) {
    if (expected.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 rowBytes = static_cast<qint64>(expected.width()) * bytesPerPixel;
    if (file.size() != headerSize + rowBytes * expected.height())
        return std::nullopt;
    std::array<char, headerSize> header{};
    if (file.read(header.data(), headerSize) != headerSize ||
        std::memcmp(header.data(), magic, sizeof(magic)) != 0)
        return std::nullopt;
    const auto width = qFromLittleEndian<quint32>(header.data() + 8);
    const auto height = qFromLittleEndian<quint32>(header.data() + 12);
    const auto format = static_cast<QImage::Format>(qFromLittleEndian<quint32>(header.data() + 16));
    if (width != static_cast<quint32>(expected.width()) ||
        height != static_cast<quint32>(expected.height()) || !isKeptFormat(format))
        return std::nullopt;
    QImage image(expected, format);
    if (image.isNull() || image.bytesPerLine() != rowBytes)
        return std::nullopt;
    if (file.read(reinterpret_cast<char*>(image.bits()), rowBytes * expected.height()) !=
        rowBytes * expected.height())
        return std::nullopt;
    return image;
}

QImage keptBuiltinPicture(int number, QSize pixelSize) {
    const QSize size = pixelSize.isEmpty() ? builtinPictureSize(number) : pixelSize;
    if (size.isEmpty())
        return builtinPicture(number, pixelSize);
    KeptState& kept = state();
    QString folder;
    bool first = false;
    {
        const std::lock_guard<std::mutex> guard(kept.lock);
        folder = kept.folder;
        first = !folder.isEmpty() && kept.written.insert(number).second;
    }
    if (folder.isEmpty())
        return builtinPicture(number, pixelSize);
    const QString name = pictureFileName(number, size);
    const QDir directory(folder);
    if (std::optional<QImage> read = readKeptPicture(directory.filePath(name), size))
        return *read;
    QImage rendered = builtinPicture(number, pixelSize);
    if (first && !rendered.isNull() && makePrivateFolders(folder) &&
        writeKeptPicture(directory.filePath(name), rendered))
        removeOtherFiles(directory, number, name);
    return rendered;
}

} // namespace velotrix
