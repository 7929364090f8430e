// Puts the image files of a downloaded customization in place, each image on its own: the
// downloaded file (name + ".new") replaces the installed one, which is kept as name + ".sav"
// until the new file is there and is restored when the move fails (swapInFile, so a ".sav"
// left by an interrupted install never blocks an image).
#pragma once

#include "custom/CustomCatalog.h"
#include "platform/AppDirectory.h"

#include <QString>

namespace velotrix {

inline constexpr char downloadedSuffix[] = ".new";
inline constexpr char backupSuffix[] = ".sav";

// How one image entry ended.
enum class ImageInstallOutcome {
    NotDownloaded, // no authority, or a name that names no file: nothing touched
    Installed,     // the new file is in place, no backup remains
    BackupFailed,  // the installed file (or a leftover backup) could not be moved away: the
                   // installed and the downloaded file are left as they were
    RolledBack,    // the new file could not be moved: the installed file is back in place
};

// Installs one image entry's downloaded file.
ImageInstallOutcome installDownloadedImage(const AppDirectory& directory, const UrlSpec& image);

// installDownloadedImage for every image entry of the catalogue except
// VelotrixSettingsViewImageCustomize (never downloaded), in catalogue order; a failure does not
// stop the others. False when an entry with an authority could not be installed.
bool installDownloadedImages(const AppDirectory& directory, const CustomCatalog& catalogue);

} // namespace velotrix
