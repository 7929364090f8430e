// The customization files below the application directory: loading the installed document at
// start-up and the acceptance check of a downloaded one.
#pragma once

#include "custom/CustomizationDocument.h"

#include <QString>
#include <cstdint>

// libxml2's tree type, declared here so that users need not see libxml2.
typedef struct _xmlDoc xmlDoc;

namespace velotrix {

// Paths below the application directory, joined with "/".
QString installedCustomizationPath(const QString& appDir);  // xml/VELOTRIX.xml
QString downloadedCustomizationPath(const QString& appDir); // xml/tmp_VELOTRIX.xml
QString customizationDtdPath(const QString& appDir);        // xml/velotrix.dtd

// The largest customization file that is read, in bytes; a download accepts no more either.
// A real profile is some tens of kilobytes.
inline constexpr qint64 maxCustomizationBytes = qint64{1} << 20; // 1 MiB

// The message of a document that fails the DTD, both at start-up and for a download.
inline constexpr char customizationNotValidMessage[] =
    "Failed to load customization. XML file is not valid.";

// True when the tree is valid against the application's DTD (customizationDtdPath). The
// tree's own DOCTYPE is never followed.
bool validateWithDtd(xmlDoc* tree, const QString& appDir);

// The customization status at start-up.
enum class CustomizationStatus : int32_t {
    Loaded = 0,
    NotValid = 1,           // well-formed but not valid against the DTD
    MissingOrMalformed = 2, // missing, unreadable or not well-formed
};

struct InstalledCustomization {
    CustomizationStatus status = CustomizationStatus::Loaded;
    // Filled from the file when it is valid, else all defaults. A bad static vector leaves it
    // partly filled and is not a failure at start-up; parseCode tells it (0 when not parsed).
    CustomizationDocument document;
    int parseCode = CustomizationDocument::parseOk;
    QString detail; // libxml2's first report, for diagnostics; empty when it raised none
};

// Reads xml/VELOTRIX.xml as start-up does: parse, check against the DTD, fill the document.
InstalledCustomization loadInstalled(const QString& appDir);

struct DownloadCheck {
    bool accepted = false;
    QString message;                // the user message of the failing step; empty when accepted
    CustomizationDocument document; // the parsed document when accepted, else all defaults
    QString detail;                 // libxml2's first report, for diagnostics; may be empty
};

// The acceptance check of xml/tmp_VELOTRIX.xml, downloaded from host (the server name of the
// request): well-formed, a supported target system and version, valid against the DTD, a
// good static vector, and an identifier made for host. On every failure the file is deleted.
DownloadCheck checkDownloaded(const QString& appDir, const QString& host);

} // namespace velotrix
