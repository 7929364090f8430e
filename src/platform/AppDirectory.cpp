/*
 * Builds file paths below one root directory by joining strings; the file system is not consulted.
 */
#include "platform/AppDirectory.h"

#include <QCoreApplication>
#include <utility>

namespace velotrix {

AppDirectory::AppDirectory(QString root) : m_root(std::move(root)) {
    // A root of "/" alone is kept, since chopping it would leave nothing.
    if (m_root.size() > 1 && m_root.endsWith(QLatin1Char('/')))
        m_root.chop(1);
}

AppDirectory AppDirectory::ofExecutable() {
    return AppDirectory(QCoreApplication::applicationDirPath());
}

QString AppDirectory::filePath(const QString& relative) const {
    // Avoids a doubled separator: "/" and "xml" give "/xml".
    if (m_root == QLatin1String("/"))
        return m_root + relative;
    return m_root + QLatin1Char('/') + relative;
}

} // namespace velotrix
