/*
 * Loads the installed customization file and decides whether a downloaded one is accepted. Both
 * ways read the file with the same size limit, validate the tree against the application's DTD and
 * only then let CustomizationDocument::parse fill the document. The download check adds tests of
 * target system, version and identifier, and turns the first failure into a user message. Start-up
 * reports a status instead and leaves its file in place.
 */
#include "custom/CustomizationFiles.h"

#include "custom/DtdVersion.h"
#include "custom/Identifier.h"
#include "custom/XmlFile.h"
#include "custom/XmlNodes.h"

#include <QFile>
#include <string>
#include <string_view>

namespace velotrix {

namespace {

// The acceptance check's messages, as the user sees them.
constexpr char notWellFormedMessage[] =
    "Failed to load customization. XML file is not well formed.";
constexpr char targetNotSupportedMessage[] =
    "The target operating system of the description file (XML) is not supported.";
constexpr char versionTooHighMessage[] =
    "The version requested in the description file is higher than the version of the "
    "application. Please look for updates of the application. If this does not solve the "
    "problem, contact the supplier of this file.";
constexpr char staticVectorLengthMessage[] =
    "Failed to load customization. Static vector length is wrong.";
constexpr char staticVectorNotHexMessage[] =
    "Failed to load customization. Static vector is not hexadecimal.";
constexpr char staticVectorEmptyMessage[] = "Failed to load customization. Static vector is empty.";
constexpr char identifierMessage[] = "VELOTRIXID not correct. Please check your config file.";

// Meant for failure codes only: parseOk has no case of its own and would get the general message
// too.
const char* parseFailureMessage(int code) {
    switch (code) {
    case CustomizationDocument::staticVectorLengthWrong:
        return staticVectorLengthMessage;
    case CustomizationDocument::staticVectorNotHexadecimal:
        return staticVectorNotHexMessage;
    case CustomizationDocument::staticVectorEmpty:
        return staticVectorEmptyMessage;
    default:
        return customizationNotValidMessage;
    }
}

// Only "multiOS" and "WinMobile" documents are read, whichever system runs the application:
// they are the two values that promise the format this application knows.
bool targetSupported(const std::string& targetOs) {
    return targetOs == "multiOS" || targetOs == "WinMobile";
}

// The view borrows the array's bytes, so the array must outlive it. checkDownloaded keeps both
// arrays in named variables for this reason.
std::string_view bytesView(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Steps up to the parse; the tree lives only as long as this runs. On success failureMessage
// stays nullptr and document holds the parsed file.
struct TreeCheck {
    const char* failureMessage = nullptr;
    QString detail;
};

// The order of the steps decides which message the user sees, as the first failure ends the check.
// When parse fails, document is left partly filled and the caller has to discard it.
TreeCheck checkTree(const QString& appDir, CustomizationDocument& document) {
    // Created before the file is read, so that firstError can return reports from both reading and
    // validation.
    xml::ErrorCapture capture;
    const xml::DocumentPtr tree =
        xml::readXmlFile(downloadedCustomizationPath(appDir), maxCustomizationBytes);
    if (!tree) {
        return {notWellFormedMessage, capture.firstError()};
    }

    const xmlNode* root = xmlDocGetRootElement(tree.get());
    // A missing attribute and an empty one both become "" here and are treated alike below.
    const std::string dtdVersion = xml::attributeBytes(root, "dtdVersion").value_or("");
    const std::string targetOs = xml::attributeBytes(root, "targetOS").value_or("");
    // A document that names no target system is read without a version check.
    if (!targetOs.empty()) {
        if (!targetSupported(targetOs)) {
            return {targetNotSupportedMessage, {}};
        }
        // With a supported target, "3.0.2" or no version at all goes on to validation, while
        // "3.1.0" ends here.
        if (!dtdVersion.empty() && !dtdVersionSupported(dtdVersion)) {
            return {versionTooHighMessage, {}};
        }
    }

    // Comes after the version test so that a document in a newer format, which may well fail this
    // DTD, gets the message about updating the application.
    if (!validateWithDtd(tree.get(), appDir)) {
        return {customizationNotValidMessage, capture.firstError()};
    }
    const int code = document.parse(root);
    if (code != CustomizationDocument::parseOk) {
        return {parseFailureMessage(code), {}};
    }
    return {};
}

} // namespace

QString installedCustomizationPath(const QString& appDir) {
    return appDir + QStringLiteral("/xml/VELOTRIX.xml");
}

QString downloadedCustomizationPath(const QString& appDir) {
    return appDir + QStringLiteral("/xml/tmp_VELOTRIX.xml");
}

QString customizationDtdPath(const QString& appDir) {
    return appDir + QStringLiteral("/xml/velotrix.dtd");
}

bool validateWithDtd(xmlDoc* tree, const QString& appDir) {
    return xml::validateAgainstDtd(tree, customizationDtdPath(appDir));
}

// Target system, version and identifier are not tested here; those checks belong to
// checkDownloaded.
InstalledCustomization loadInstalled(const QString& appDir) {
    InstalledCustomization result;
    xml::ErrorCapture capture;
    const xml::DocumentPtr tree =
        xml::readXmlFile(installedCustomizationPath(appDir), maxCustomizationBytes);
    if (!tree) {
        result.status = CustomizationStatus::MissingOrMalformed;
    } else if (!validateWithDtd(tree.get(), appDir)) {
        result.status = CustomizationStatus::NotValid;
    } else {
        result.parseCode = result.document.parse(xmlDocGetRootElement(tree.get()));
    }
    // Taken on all three paths, while the capture is still alive.
    result.detail = capture.firstError();
    return result;
}

DownloadCheck checkDownloaded(const QString& appDir, const QString& host) {
    DownloadCheck result;
    // Fills result.document in place, so the identifier can be tested next. That test has to come
    // last because it needs the parsed document.
    TreeCheck treeCheck = checkTree(appDir, result.document);
    const char* failure = treeCheck.failureMessage;
    if (failure == nullptr) {
        // The identifier came from ISO-8859-1 text, so its 8-bit form is exact. The host is
        // taken as 8-bit text too; characters beyond ISO-8859-1 become "?".
        const QByteArray identifier = result.document.identifier.toLatin1();
        const QByteArray hostBytes = host.toLatin1();
        if (!checkIdentifier(bytesView(identifier), bytesView(hostBytes))) {
            failure = identifierMessage;
        }
    }
    if (failure == nullptr) {
        // The temporary file stays on disk when the document is accepted.
        result.accepted = true;
        return result;
    }
    QFile::remove(downloadedCustomizationPath(appDir));
    // A fresh object is returned because result.document may already hold values from the refused
    // file.
    DownloadCheck refused;
    refused.message = QString::fromLatin1(failure);
    // The message text is a constant outside treeCheck, so moving the detail does not affect it.
    // The detail is empty when the identifier was the reason.
    refused.detail = std::move(treeCheck.detail);
    return refused;
}

} // namespace velotrix
