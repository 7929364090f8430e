#include "platform/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

namespace velotrix {
namespace {

QString failure(const char* step, int errorNumber) {
    return QStringLiteral("%1: %2").arg(QLatin1String(step),
                                        QString::fromLocal8Bit(std::strerror(errorNumber)));
}

bool fail(QString* error, const char* step, int errorNumber) {
    if (error)
        *error = failure(step, errorNumber);
    return false;
}

// Six ASCII letters or digits, optionally followed by the kept-copy suffix: what a save
// leaves behind when it is interrupted.
bool isLeftoverSuffix(QStringView suffix) {
    constexpr qsizetype randomLength = 6;
    const QLatin1String kept(durableKeptSuffix);
    if (suffix.size() == randomLength + kept.size() && suffix.endsWith(kept))
        suffix.chop(kept.size());
    if (suffix.size() != randomLength)
        return false;
    return std::all_of(suffix.begin(), suffix.end(), [](QChar c) {
        return c.unicode() < 128 && std::isalnum(static_cast<unsigned char>(c.unicode()));
    });
}

// A file system that cannot give a file a second name; saves then go without the copy.
bool linksUnsupported(int errorNumber) {
    return errorNumber == EPERM || errorNumber == EOPNOTSUPP || errorNumber == ENOTSUP ||
           errorNumber == EMLINK || errorNumber == EXDEV || errorNumber == ENOSYS;
}

// Writes all of bytes; a write that makes no progress counts as a full disk.
bool writeAll(FileCalls& calls, int fd, const QByteArray& bytes, int& errorNumber) {
    const char* next = bytes.constData();
    size_t left = static_cast<size_t>(bytes.size());
    while (left > 0) {
        const ssize_t written = calls.write(fd, next, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            errorNumber = written < 0 ? errno : ENOSPC;
            return false;
        }
        next += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

bool syncFolder(FileCalls& calls, const QByteArray& folder, int& errorNumber) {
    const int fd = calls.openDirectory(folder.constData());
    if (fd < 0) {
        errorNumber = errno;
        return false;
    }
    const bool synced = calls.sync(fd) == 0;
    errorNumber = errno;
    const bool closed = calls.close(fd) == 0;
    if (synced && !closed)
        errorNumber = errno;
    return synced && closed;
}

// Readers that cache a file by its size and modification time (QSettings does, to the
// millisecond) must take every new content for new, also one of the same size written within
// the same millisecond: the new file is stamped at least a millisecond after the old one.
void stampLaterThan(int fd, const QByteArray& previous) {
    struct stat old {};
    if (::stat(previous.constData(), &old) != 0)
        return;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    constexpr long long nanosPerMilli = 1000000;
    const auto millis = [](const struct timespec& time) {
        return static_cast<long long>(time.tv_sec) * 1000 + time.tv_nsec / nanosPerMilli;
    };
    const long long stamp = std::max(millis(now), millis(old.st_mtim) + 1);
    struct timespec times[2]{};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(stamp / 1000);
    times[1].tv_nsec = static_cast<long>((stamp % 1000) * nanosPerMilli);
    // Only the freshness of cached readers depends on it, never the saved bytes.
    ::futimens(fd, times);
}

} // namespace

bool replaceFileDurably(const QString& path, const QByteArray& bytes, QString* error,
                        FileCalls& calls) {
    const QByteArray target = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    QByteArray temporary = target + durableTemporaryInfix + "XXXXXX";

    const int fd = calls.createTemporary(temporary.data());
    if (fd < 0)
        return fail(error, "cannot create a temporary file", errno);

    int errorNumber = 0;
    const char* step = nullptr;
    if (!writeAll(calls, fd, bytes, errorNumber)) {
        step = "cannot write";
    } else {
        stampLaterThan(fd, target);
        if (calls.sync(fd) != 0) {
            step = "cannot sync";
            errorNumber = errno;
        }
    }
    // Closed in every case; a failed close may be the first report of a failed write.
    const bool closed = calls.close(fd) == 0;
    if (!step && !closed) {
        step = "cannot close";
        errorNumber = errno;
    }

    // The old content keeps a second name until the new one is safe on the disk.
    const QByteArray kept = temporary + durableKeptSuffix;
    bool keptOld = false;
    bool noOldFile = false;
    if (!step) {
        if (calls.link(target.constData(), kept.constData()) == 0) {
            keptOld = true;
        } else if (errno == ENOENT) {
            noOldFile = true;
        } else if (!linksUnsupported(errno)) {
            step = "cannot keep the old file";
            errorNumber = errno;
        }
    }
    if (!step && calls.rename(temporary.constData(), target.constData()) != 0) {
        step = "cannot rename";
        errorNumber = errno;
    }
    if (step) {
        calls.remove(temporary.constData());
        if (keptOld)
            calls.remove(kept.constData());
        return fail(error, step, errorNumber);
    }

    if (!syncFolder(calls, folder, errorNumber)) {
        // Nobody may rely on the new content: the old one goes back.
        if (keptOld)
            calls.rename(kept.constData(), target.constData());
        else if (noOldFile)
            calls.remove(target.constData());
        int ignored = 0;
        syncFolder(calls, folder, ignored);
        return fail(error, "cannot sync the folder", errorNumber);
    }
    // A failure here leaves a leftover for the next open; the save itself is complete.
    if (keptOld)
        calls.remove(kept.constData());
    return true;
}

int removeDurableLeftovers(const QString& path) {
    const QFileInfo info(path);
    const QString prefix = info.fileName() + QLatin1String(durableTemporaryInfix);
    QDir folder = info.absoluteDir();
    int removed = 0;
    // Listed without a name filter and checked by hand: a filter or a pattern is compiled
    // for each use, which costs every start more than comparing the folder's few names.
    const QStringList names =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (!name.startsWith(prefix) || !isLeftoverSuffix(QStringView(name).mid(prefix.size())))
            continue;
        if (folder.remove(name))
            ++removed;
    }
    return removed;
}

} // namespace velotrix
