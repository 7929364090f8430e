/*
 * Turns a customization profile into the settings the demo server needs. The XML is read and
 * parsed into a document first, and any failure there ends with a message and no profile; then the
 * static vector is chosen, and the names and link paths are copied out with defaults for empty
 * names.
 */
#include "ServeProfile.h"

#include "custom/CustomizationDocument.h"
#include "custom/XmlFile.h"
#include "provider/DemoToken.h"
#include "provider/Hex.h"
#include "provider/StaticVectorBuilder.h"

namespace velotrix::tools {

namespace {

std::string keyOrDefault(const QString& key, const char* fallback) {
    return key.isEmpty() ? std::string(fallback) : key.toStdString();
}

} // namespace

std::optional<ServeProfile> readServeProfile(const std::string& path, std::string& error) {
    // Created before the file is read so that it can collect the parser's errors; the first one is
    // added to the message.
    xml::ErrorCapture capture;
    xml::DocumentPtr tree = xml::readXmlFile(QString::fromStdString(path));
    if (!tree) {
        error = "cannot read the profile " + path;
        if (!capture.firstError().isEmpty()) {
            error += " (" + capture.firstError().toStdString() + ")";
        }
        return std::nullopt;
    }
    CustomizationDocument document;
    if (document.parse(xmlDocGetRootElement(tree.get())) != CustomizationDocument::parseOk) {
        error = "the static vector of the profile " + path + " is not valid";
        return std::nullopt;
    }

    ServeProfile profile;
    const QString& svText = document.offlineActivation.staticVector;
    // An empty text is no error: it selects the demo token type and leaves svFromProfile false,
    // which the server prints as "demo".
    if (svText.isEmpty()) {
        profile.sv = provider::buildStaticVector(provider::demoTokenParams()).sv;
    } else if (std::optional<provider::Vector> sv =
                   provider::vectorFromText(svText.toStdString())) {
        profile.sv = *sv;
        profile.svFromProfile = true;
    } else {
        error = "the static vector of the profile " + path + " is not 112 hexadecimal digits";
        return std::nullopt;
    }
    const OnlineActivationSettings& online = document.onlineActivation;
    profile.activationKeys = {
        keyOrDefault(online.serverTimeKey, "SERVERTIME"), keyOrDefault(online.xfadKey, "XFAD"),
        keyOrDefault(online.returnCodeKey, "RC"), keyOrDefault(online.messageKey, "MSG")};
    // Separate from the server time key above: the activation answer and the time answer can name
    // this field differently.
    profile.timeKey = keyOrDefault(document.synchronizeTime.serverTimeKey, "SERVERTIME");
    profile.eBankingPath = document.eBankingUrl.path.toStdString();
    profile.eSignaturePath = document.eSignatureUrl.path.toStdString();
    return profile;
}

} // namespace velotrix::tools
