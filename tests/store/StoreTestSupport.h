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
