/*
 * Reads the start of the settings file and takes two values out of its text by searching for their
 * markers. There is no parsing by lines or sections: each value is looked up in the whole text on
 * its own, so their order does not matter. A missing marker gives an empty value.
 */
#include "platform/SettingsFile.h"

#include "platform/AppDirectory.h"

#include <QFile>

namespace velotrix {
namespace {

const QLatin1String keyMarker("defaultKey=");
const QLatin1String pathMarker("defaultPath=");

QString providerKeyOf(const QString& text) {
    const qsizetype found = text.indexOf(keyMarker);
    if (found < 0)
        return {};
    const qsizetype start = found + keyMarker.size();
    const qsizetype lineFeed = text.indexOf(QLatin1Char('\n'), start);
    if (lineFeed < 0)
        return text.mid(start);
    // In "defaultKey=abc\r\n" the value starts at 11 and the line feed is at 15; end moves back to
    // 14, leaving "abc".
    qsizetype end = lineFeed;
    // Only a carriage return belongs to the line end; LF-only files keep the whole value.
    if (end > start && text.at(end - 1) == QLatin1Char('\r'))
        --end;
    return text.mid(start, end - start);
}

QString defaultPathOf(const QString& text) {
    const qsizetype found = text.indexOf(pathMarker);
    if (found < 0)
        return {};
    const qsizetype start = found + pathMarker.size();
    const qsizetype lineFeed = text.indexOf(QLatin1Char('\n'), start);
    const qsizetype end = lineFeed < 0 ? text.size() : lineFeed;
    return text.mid(start, end - start);
}

} // namespace

AppSettings parseSettingsText(const QByteArray& bytes) {
    const QString text = QString::fromLocal8Bit(bytes);
    return AppSettings{providerKeyOf(text), defaultPathOf(text)};
}

AppSettings readSettingsFile(const QString& appDirectory) {
    QFile file(AppDirectory(appDirectory).filePath(QString::fromLatin1(settingsFileName)));
    // NewOnly makes the open fail if the file has appeared since the check, so its content is not
    // truncated.
    if (!file.exists()) {
        // Created empty so that an installation shows where its settings belong.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            file.close();
        return {};
    }
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseSettingsText(file.read(settingsFileReadLimit));
}

} // namespace velotrix
