#include "ui/KeptPictures.h"

#include "platform/PrivateFiles.h"
#include "ui/BuiltinPictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <array>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velotrix {
namespace {

constexpr char magic[8] = {'V', 'L', 'X', 'P', 'I', 'C', '0', '1'};
constexpr qint64 checksumOffset = sizeof(magic) + 3 * sizeof(quint32);
constexpr qint64 headerSize = checksumOffset + sizeof(quint64);
// The pixels are used where they lie in the mapped file, and QImage needs 32-bit alignment.
static_assert(headerSize % 4 == 0);
constexpr int bytesPerPixel = 4;

// A 64-bit digest in four independent lanes, which keeps it quick. It is no defence against a
// deliberate change, which the user's own cache needs none of.
class LaneDigest {
public:
    void add(const uchar* bytes, qint64 size) {
        qint64 at = 0;
        for (; at + 32 <= size; at += 32) {
            for (std::size_t lane = 0; lane < m_lanes.size(); ++lane) {
                quint64 word = 0;
                std::memcpy(&word, bytes + at + 8 * static_cast<qint64>(lane), sizeof(word));
                m_lanes[lane] = (m_lanes[lane] ^ word) * prime;
            }
        }
        for (; at < size; ++at)
            m_lanes[0] = (m_lanes[0] ^ bytes[at]) * prime;
    }
    quint64 value() const {
        return ((m_lanes[0] * prime ^ m_lanes[1]) * prime ^ m_lanes[2]) * prime ^ m_lanes[3];
    }

private:
    static constexpr quint64 prime = 0x100000001b3ULL;
    std::array<quint64, 4> m_lanes{0xcbf29ce484222325ULL, 1, 2, 3};
};

// A digest of the pixel rows, so that a file the system lost part of after a crash (files are
// written without waiting for the disk) is rendered again.
quint64 pixelChecksum(const QImage& image) {
    LaneDigest digest;
    const qint64 rowBytes = static_cast<qint64>(image.width()) * bytesPerPixel;
    for (int row = 0; row < image.height(); ++row)
        digest.add(image.constScanLine(row), rowBytes);
    return digest.value();
}

// A kept file mapped into memory, unmapped by the last image over it.
struct Mapping {
    void* address;
    std::size_t length;
};

void unmap(void* mapping) {
    auto* kept = static_cast<Mapping*>(mapping);
    ::munmap(kept->address, kept->length);
    delete kept;
}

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
// A start names each of its pictures, so the digest is a quick one rather than a cryptographic
// hash: artwork is no secret, and two versions of a picture do not meet by chance in 64 bits.
QString pictureFileName(int number, QSize size) {
    const QByteArray artwork = builtinPictureArtwork(number);
    LaneDigest digest;
    digest.add(reinterpret_cast<const uchar*>(artwork.constData()), artwork.size());
    return picturePrefix(number) + QStringLiteral("%1x%2-%3.pixels")
                                       .arg(size.width())
                                       .arg(size.height())
                                       .arg(digest.value(), 16, 16, QLatin1Char('0'));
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
    qToLittleEndian<quint64>(pixelChecksum(image), header.data() + checksumOffset);
    // Written beside its place and renamed into it, so that a reader never sees half a file;
    // not synced, as a lost file is only rendered again.
    const QString partial =
        path + QStringLiteral(".partial-%1").arg(QCoreApplication::applicationPid());
    QFile file(partial);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    bool written = file.write(header.data(), headerSize) == headerSize;
    const qint64 rowBytes = static_cast<qint64>(image.width()) * bytesPerPixel;
    for (int row = 0; written && row < image.height(); ++row) {
        written = file.write(reinterpret_cast<const char*>(image.constScanLine(row)), rowBytes) ==
                  rowBytes;
    }
    file.close();
    written =
        written && file.error() == QFileDevice::NoError &&
        ::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) == 0;
    if (!written)
        QFile::remove(partial);
    return written;
}

std::optional<QImage> readKeptPicture(const QString& path, QSize expected) {
    if (expected.isEmpty())
        return std::nullopt;
    const qint64 rowBytes = static_cast<qint64>(expected.width()) * bytesPerPixel;
    const qint64 fileSize = headerSize + rowBytes * expected.height();
    // Mapped rather than read: the pages come from the page cache as they are touched, where
    // reading would copy them into as many fresh pages. Files are only ever replaced by a
    // rename, never rewritten in place, so the mapping stays the file this start read.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    struct stat status {};
    void* mapped = MAP_FAILED;
    if (::fstat(descriptor, &status) == 0 && status.st_size == fileSize)
        mapped = ::mmap(nullptr, static_cast<std::size_t>(fileSize), PROT_READ, MAP_PRIVATE,
                        descriptor, 0);
    ::close(descriptor);
    if (mapped == MAP_FAILED)
        return std::nullopt;
    auto* mapping = new Mapping{mapped, static_cast<std::size_t>(fileSize)};
    const auto* bytes = static_cast<const uchar*>(mapped);
    const auto width = qFromLittleEndian<quint32>(bytes + 8);
    const auto height = qFromLittleEndian<quint32>(bytes + 12);
    const auto format = static_cast<QImage::Format>(qFromLittleEndian<quint32>(bytes + 16));
    if (std::memcmp(bytes, magic, sizeof(magic)) != 0 ||
        width != static_cast<quint32>(expected.width()) ||
        height != static_cast<quint32>(expected.height()) || !isKeptFormat(format)) {
        unmap(mapping);
        return std::nullopt;
    }
    // The image unmaps the file when its last copy goes; it is read-only, so a change made to
    // a copy goes to pixels of its own.
    const QImage image(bytes + headerSize, expected.width(), expected.height(), rowBytes, format,
                       unmap, mapping);
    if (image.isNull()) {
        unmap(mapping);
        return std::nullopt;
    }
    if (pixelChecksum(image) != qFromLittleEndian<quint64>(bytes + checksumOffset))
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
