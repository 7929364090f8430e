/*
 * Turns a customization profile into the token type's settings: the XML is read into a tree, the
 * tree is parsed into a document, and the values are copied from there. Each check that can fail
 * comes before the first write to type, so a false return leaves type as it was.
 */
#include "ProfileReader.h"

#include "custom/CustomizationDocument.h"
#include "custom/CustomizationFiles.h"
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

bool readTokenProfile(const std::string& path, server::TokenType& type, std::string& error) {
    // Set up before the read, so that the parser's first message can be added to the error.
    xml::ErrorCapture capture;
    xml::DocumentPtr tree = xml::readXmlFile(QString::fromStdString(path), maxCustomizationBytes);
    if (!tree) {
        error = "cannot read the profile " + path;
        if (!capture.firstError().isEmpty()) {
            error += " (" + capture.firstError().toStdString() + ")";
        }
        return false;
    }
    CustomizationDocument document;
    // The root element belongs to tree, which must outlive this parse.
    if (document.parse(xmlDocGetRootElement(tree.get())) != CustomizationDocument::parseOk) {
        error = "the static vector of the profile " + path + " is not valid";
        return false;
    }
    const QString& svText = document.offlineActivation.staticVector;
    if (svText.isEmpty()) {
        // Stored as hexadecimal text, like a vector from the profile; ServeContext turns it back
        // into bytes with vectorFromText.
        type.svText = provider::toHex(provider::buildStaticVector(provider::demoTokenParams()).sv);
    } else if (std::optional<provider::Vector> sv =
                   provider::vectorFromText(svText.toStdString())) {
        type.svText = provider::toHex(*sv);
    } else {
        error = "the static vector of the profile " + path + " is not 112 hexadecimal digits";
        return false;
    }
    const OnlineActivationSettings& online = document.onlineActivation;
    // Both time fields fall back to SERVERTIME but come from different sections: this one from
    // online activation, timeKey from time synchronization.
    type.serverTimeKey = keyOrDefault(online.serverTimeKey, "SERVERTIME");
    type.xfadKey = keyOrDefault(online.xfadKey, "XFAD");
    type.returnCodeKey = keyOrDefault(online.returnCodeKey, "RC");
    type.messageKey = keyOrDefault(online.messageKey, "MSG");
    type.timeKey = keyOrDefault(document.synchronizeTime.serverTimeKey, "SERVERTIME");
    // The link templates have no fallback; an empty path stays empty.
    type.eBankingPath = document.eBankingUrl.path.toStdString();
    type.eSignaturePath = document.eSignatureUrl.path.toStdString();
    return true;
}

} // namespace velotrix::tools
