// Shared by the token store tests: a temporary settings directory and raw access to the
// store file, so that tests see exactly what reached the disk.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

namespace velotrix::test {

inline const QString providerKey = QStringLiteral("BANK1");

// The records of an activated demonstration token, as its store holds them.
inline const QString storedStaticVector =
    QStringLiteral("3803564C58B9168AC29DEC207B6A6EB0EFEB01A59492D202040103031E00000200E0020106"
                   "000100020300F0010800010300030000000000");
inline const QString storedDynamicVector =
    QStringLiteral("380131323334353637034BDA4094CECE35C2551EA507EEB2DC530000000000000000000000"
                   "00000000000000000000000000FF8FA2500303");

inline QString storeFilePath(const QTemporaryDir& dir, const QString& key = providerKey) {
    return dir.filePath(QStringLiteral("Karvo/") + key + QStringLiteral(".conf"));
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace velotrix::test
