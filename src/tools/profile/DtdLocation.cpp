/*
 * Settles which DTD file a command uses, trying the places in order and accepting only an existing
 * file.
 */
#include "DtdLocation.h"

#include "platform/InstalledDirectories.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace velotrix::profile {

std::optional<QString> dtdLocation(const tools::CommandLine& arguments, std::string& error) {
    const std::optional<std::string> option = arguments.option("dtd");
    QString path = option
                       ? QString::fromStdString(*option)
                       : QCoreApplication::applicationDirPath() + QStringLiteral("/velotrix.dtd");
    // The fallback is for the default path alone: a mistyped --dtd must fail rather than silently
    // use another DTD.
    if (!option && !QFileInfo(path).isFile()) {
        // An installed program: the DTD the package ships for the application.
        if (const std::optional<QString> shipped = shippedDataDirectory())
            path = *shipped + QStringLiteral("/xml/velotrix.dtd");
    }
    // Checks whichever path was chosen last, so the error names that one.
    if (!QFileInfo(path).isFile()) {
        error = "no DTD at " + path.toStdString() + (option ? "" : " (give one with --dtd)");
        return std::nullopt;
    }
    return path;
}

} // namespace velotrix::profile
