// The application directory: every file of the program lives below it (settings file,
// first-run marker, agreement text, xml/, images/).
#pragma once

#include <QString>

namespace velotrix {

class AppDirectory {
public:
    // root: the directory without a trailing separator (one is dropped if present).
    explicit AppDirectory(QString root);

    // The directory of the running executable; needs a QCoreApplication.
    static AppDirectory ofExecutable();

    const QString& root() const { return m_root; }

    // root + "/" + relative; relative uses "/" as separator ("xml/VELOTRIX.xml").
    QString filePath(const QString& relative) const;

private:
    QString m_root;
};

} // namespace velotrix
