// The folders of an installed program: the package's read-only share/velotrix, found from the
// executable's place in the installation, and each user's own application directory, which
// holds everything the application writes.
#pragma once

#include "platform/AppDirectory.h"

#include <QString>
#include <optional>

namespace velotrix {

// The name of the per-user application directory below the user's data directory.
inline constexpr char userAppDirectoryName[] = "velotrix";

// share/velotrix of the installation the running executable belongs to (bin/../share/velotrix,
// holding xml/velotrix.dtd); nullopt when the program runs from elsewhere, such as a build
// tree. Needs a QCoreApplication.
std::optional<QString> shippedDataDirectory();

// $XDG_DATA_HOME/velotrix, by default ~/.local/share/velotrix.
QString userAppDirectoryPath();

struct AppDirectoryChoice {
    std::optional<AppDirectory> directory; // nullopt when it could not be prepared
    QString error;                         // one line for the user then
};

// The user's application directory at user, made from the shipped files at shipped when it
// does not exist yet: mode 0700, the settings file and the customization copied (the
// application changes them), the DTD and the agreement linked to the shipped ones (it only
// reads them), the first-run marker and an empty images/. It is made beside user and renamed
// into place, so that a failed attempt leaves nothing half made. An existing directory is
// used as it is.
AppDirectoryChoice prepareUserAppDirectory(const QString& shipped, const QString& user);

// The application directory of a program started without --app-dir: the user's own, prepared
// on first start, when the program is installed; otherwise the executable's directory.
AppDirectoryChoice defaultAppDirectory();

} // namespace velotrix
