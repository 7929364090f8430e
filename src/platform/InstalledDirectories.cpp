/*
 * Finds the application directory for this run and builds it on a user's first start. An
 * executable that finds the shipped data beside its installation gets a per-user directory;
 * without that data, the executable's own directory serves. A new user directory is filled under a
 * temporary name in the same parent and renamed as the last step, so other starts see either
 * nothing or a complete one. Failures travel upwards as one line of text in the returned choice.
 */
#include "platform/InstalledDirectories.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#ifndef VELOTRIX_SHIPPED_FROM_BIN
#error "VELOTRIX_SHIPPED_FROM_BIN: the path from the installed bin to share/velotrix"
#endif

namespace velotrix {
namespace {

constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;

bool copyShipped(const QString& shipped, const QString& into, const QString& relative,
                 QString& error) {
    // The copy takes over the permissions of the shipped file, which may be read-only, so they are
    // set afterwards to let the owner write. The subfolder in relative must exist already.
    const QString target = into + QLatin1Char('/') + relative;
    if (!QFile::copy(shipped + QLatin1Char('/') + relative, target) ||
        !QFile::setPermissions(target, ownerOnly)) {
        error = QStringLiteral("cannot copy %1 from %2").arg(relative, shipped);
        return false;
    }
    return true;
}

bool linkShipped(const QString& shipped, const QString& into, const QString& relative,
                 QString& error) {
    if (!QFile::link(shipped + QLatin1Char('/') + relative, into + QLatin1Char('/') + relative)) {
        error = QStringLiteral("cannot link %1 from %2").arg(relative, shipped);
        return false;
    }
    return true;
}

bool fillFromShipped(const QString& shipped, const QString& into, QString& error) {
    const QDir directory(into);
    // The folders come first because later steps put files into xml. They also need the execute
    // bit, without which their owner could not reach anything inside.
    if (!directory.mkdir(QStringLiteral("xml"), ownerOnly | QFile::ExeOwner) ||
        !directory.mkdir(QStringLiteral("images"), ownerOnly | QFile::ExeOwner)) {
        error = QStringLiteral("cannot make its folders");
        return false;
    }
    QFile marker(into + QStringLiteral("/tmp.txt"));
    if (!marker.open(QIODevice::WriteOnly) || !marker.setPermissions(ownerOnly)) {
        error = QStringLiteral("cannot make its first-run marker");
        return false;
    }
    // The chain stops at the first failure, so error names the step that went wrong.
    return copyShipped(shipped, into, QStringLiteral("Velotrix.ini"), error) &&
           copyShipped(shipped, into, QStringLiteral("xml/VELOTRIX.xml"), error) &&
           linkShipped(shipped, into, QStringLiteral("xml/velotrix.dtd"), error) &&
           linkShipped(shipped, into, QStringLiteral("eula.txt"), error);
}

AppDirectoryChoice failed(const QString& user, const QString& why) {
    return {std::nullopt, QStringLiteral("cannot prepare the application directory %1: %2")
                              .arg(QDir::toNativeSeparators(user), why)};
}

} // namespace

std::optional<QString> shippedDataDirectory() {
    const QString candidate =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                        QStringLiteral(VELOTRIX_SHIPPED_FROM_BIN));
    // The DTD serves as the sign of an installation: a folder that merely exists at the candidate
    // path is not enough.
    if (!QFileInfo(candidate + QStringLiteral("/xml/velotrix.dtd")).isFile())
        return std::nullopt;
    return candidate;
}

QString userAppDirectoryPath() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // The empty result is passed on as it is; prepareUserAppDirectory turns it into the message
    // about HOME.
    if (data.isEmpty())
        return QString();
    return data + QLatin1Char('/') + QLatin1String(userAppDirectoryName);
}

AppDirectoryChoice prepareUserAppDirectory(const QString& shipped, const QString& user) {
    if (user.isEmpty())
        return {std::nullopt, QStringLiteral("no folder for user data (HOME is not set)")};
    const QFileInfo existing(user);
    if (existing.isDir())
        return {AppDirectory(user), QString()};
    // exists() follows links and is false for a dangling one, so isSymLink() is needed to catch a
    // link that leads nowhere.
    if (existing.exists() || existing.isSymLink())
        return failed(user, QStringLiteral("it exists and is not a folder"));

    const QString parent = existing.absolutePath();
    if (!QDir().mkpath(parent))
        return failed(user, QStringLiteral("cannot make %1").arg(parent));
    // A temporary directory is made 0700; it is filled first and then takes the final name.
    QTemporaryDir fresh(parent + QLatin1Char('/') + existing.fileName() +
                        QStringLiteral(".new-XXXXXX"));
    if (!fresh.isValid())
        return failed(user, fresh.errorString());
    QString error;
    // The shipped path is made absolute and free of links because it is written into the symbolic
    // links, where a relative path would be resolved from the new folder instead.
    if (!fillFromShipped(QFileInfo(shipped).canonicalFilePath(), fresh.path(), error))
        return failed(user, error);
    if (!QDir().rename(fresh.path(), user)) {
        // Another start made it in the meantime: that one is used.
        if (QFileInfo(user).isDir())
            return {AppDirectory(user), QString()};
        return failed(user, QStringLiteral("cannot rename %1").arg(fresh.path()));
    }
    // The folder has moved to its final name, so nothing is left to remove under the temporary
    // one. On the failing returns above, automatic removal is still on and deletes the partly
    // filled folder.
    fresh.setAutoRemove(false);
    return {AppDirectory(user), QString()};
}

AppDirectoryChoice defaultAppDirectory() {
    if (const std::optional<QString> shipped = shippedDataDirectory())
        return prepareUserAppDirectory(*shipped, userAppDirectoryPath());
    return {AppDirectory::ofExecutable(), QString()};
}

} // namespace velotrix
