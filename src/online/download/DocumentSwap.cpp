/*
 * Works out the installed, downloaded and backup paths under appDir and leaves the moves to
 * swapInFile, whose outcome it returns.
 */
#include "online/download/DocumentSwap.h"

#include "custom/CustomizationFiles.h"

namespace velotrix {

DocumentSwapOutcome swapInDownloadedDocument(const QString& appDir, RenameFile rename) {
    const QString installed = installedCustomizationPath(appDir);
    return swapInFile(installed, downloadedCustomizationPath(appDir),
                      installed + QLatin1String(documentBackupSuffix), rename);
}

} // namespace velotrix
