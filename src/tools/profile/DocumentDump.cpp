/*
 * Lists what a customization document changes by comparing it, field by field, with a
 * default-constructed one. A small collector keeps the name and text of each value that differs,
 * and two functions feed it, first the document's own fields and then its catalogue. The order of
 * their calls is the order of the output, so moving a call moves its line.
 */
#include "DocumentDump.h"

#include <string_view>

namespace velotrix::profile {

namespace {

// Appends name=value when the value differs from its default.
class DifferenceList {
public:
    // An empty text that replaces a non-empty default is a difference too, and is listed with an
    // empty value.
    void add(const std::string& name, const QString& value, const QString& fallback) {
        if (value != fallback) {
            m_values.push_back({name, value.toStdString()});
        }
    }
    void add(const std::string& name, bool value, bool fallback) {
        if (value != fallback) {
            m_values.push_back({name, value ? "true" : "false"});
        }
    }
    void add(const std::string& name, int32_t value, int32_t fallback) {
        if (value != fallback) {
            m_values.push_back({name, std::to_string(value)});
        }
    }
    // Red is the lowest byte, then green, then blue: 0x336699 gives 0x99, 0x66, 0x33 and so
    // "153,102,51". The separate name keeps a colour from being listed as one plain integer.
    void addColor(const std::string& name, Rgb value, Rgb fallback) {
        if (value != fallback) {
            m_values.push_back({name, std::to_string(value & 0xFF) + "," +
                                          std::to_string((value >> 8) & 0xFF) + "," +
                                          std::to_string((value >> 16) & 0xFF)});
        }
    }
    // Compares part by part, so a link that differs only in its path gives a single line such as
    // "eBankingUrl.path". A part added to UrlSpec stays out of the dump until it has a line here.
    void add(const std::string& prefix, const UrlSpec& value, const UrlSpec& fallback) {
        add(prefix + ".scheme", value.scheme, fallback.scheme);
        add(prefix + ".authority", value.authority, fallback.authority);
        add(prefix + ".port", value.port, fallback.port);
        add(prefix + ".path", value.path, fallback.path);
        add(prefix + ".phone", value.phone, fallback.phone);
    }
    // Works like the URL overload: each property is compared alone, and a label with just another
    // size gives only its ".size" entry.
    void add(const std::string& prefix, const LabelStyle& value, const LabelStyle& fallback) {
        add(prefix + ".text", value.text, fallback.text);
        add(prefix + ".align", value.align, fallback.align);
        addColor(prefix + ".color", value.color, fallback.color);
        add(prefix + ".fontName", value.fontName, fallback.fontName);
        add(prefix + ".size", value.size, fallback.size);
        add(prefix + ".bold", value.bold, fallback.bold);
        add(prefix + ".italic", value.italic, fallback.italic);
        add(prefix + ".underline", value.underline, fallback.underline);
    }

    // Moves the entries out, so this must be the last call on the list; its content afterwards is
    // unspecified.
    std::vector<NamedValue> take() { return std::move(m_values); }

private:
    std::vector<NamedValue> m_values;
};

// Both documents must be walked in step: each call names the same field twice, once from the
// document and once from the defaults. A mismatched pair would report a change where there is none
// or hide a real one.
void addDocumentFields(DifferenceList& list, const CustomizationDocument& document,
                       const CustomizationDocument& defaults) {
    list.add("identifier", document.identifier, defaults.identifier);

    const OnlineActivationSettings& online = document.onlineActivation;
    const OnlineActivationSettings& onlineDefault = defaults.onlineActivation;
    list.add("onlineActivation.enabled", online.enabled, onlineDefault.enabled);
    list.add("onlineActivation.url", online.url, onlineDefault.url);
    list.add("onlineActivation.serverTimeKey", online.serverTimeKey, onlineDefault.serverTimeKey);
    list.add("onlineActivation.xfadKey", online.xfadKey, onlineDefault.xfadKey);
    list.add("onlineActivation.returnCodeKey", online.returnCodeKey, onlineDefault.returnCodeKey);
    list.add("onlineActivation.messageKey", online.messageKey, onlineDefault.messageKey);
    list.add("onlineActivation.urlKey", online.urlKey, onlineDefault.urlKey);

    list.add("offlineActivation.enabled", document.offlineActivation.enabled,
             defaults.offlineActivation.enabled);
    list.add("offlineActivation.staticVector", document.offlineActivation.staticVector,
             defaults.offlineActivation.staticVector);

    // The array counts from 0 but the names from 1: index 0 is reported as "signatureFields.DTF1".
    for (int i = 0; i < CustomizationDocument::signatureFieldCount; ++i) {
        const auto index = static_cast<size_t>(i);
        const std::string prefix = "signatureFields.DTF" + std::to_string(i + 1);
        list.add(prefix + ".minLength", document.signatureFields[index].minLength,
                 defaults.signatureFields[index].minLength);
        list.add(prefix + ".maxLength", document.signatureFields[index].maxLength,
                 defaults.signatureFields[index].maxLength);
    }

    list.add("eBankingUrl", document.eBankingUrl, defaults.eBankingUrl);
    list.add("eSignatureUrl", document.eSignatureUrl, defaults.eSignatureUrl);
    list.add("synchronizeTime.url", document.synchronizeTime.url, defaults.synchronizeTime.url);
    list.add("synchronizeTime.serverTimeKey", document.synchronizeTime.serverTimeKey,
             defaults.synchronizeTime.serverTimeKey);
    // Numbered from 1 as well, so index 0 gives names such as "onlineNewsUrls.1.path".
    for (int i = 0; i < CustomizationDocument::newsLinkCount; ++i) {
        const auto index = static_cast<size_t>(i);
        list.add("onlineNewsUrls." + std::to_string(i + 1), document.onlineNewsUrls[index],
                 defaults.onlineNewsUrls[index]);
    }
    list.add("onlineHelpUrl", document.onlineHelpUrl, defaults.onlineHelpUrl);
}

// Makes an owning string of the key name, so that + can join it to the "label.", "text." or
// "image." prefix.
std::string keyText(std::string_view key) {
    return std::string(key);
}

// The casts need each key enumeration to run from 0 to its count minus 1 without gaps. A key added
// within that range then appears in the dump with no change here, while reordering the keys
// reorders the output.
void addCatalogEntries(DifferenceList& list, const CustomCatalog& catalog,
                       const CustomCatalog& defaults) {
    for (int i = 0; i < CustomCatalog::labelCount; ++i) {
        const auto key = static_cast<LabelKey>(i);
        list.add("label." + keyText(CustomCatalog::keyName(key)), catalog.label(key),
                 defaults.label(key));
    }
    for (int i = 0; i < CustomCatalog::textCount; ++i) {
        const auto key = static_cast<TextKey>(i);
        list.add("text." + keyText(CustomCatalog::keyName(key)), catalog.text(key),
                 defaults.text(key));
    }
    for (int i = 0; i < CustomCatalog::imageCount; ++i) {
        const auto key = static_cast<ImageKey>(i);
        list.add("image." + keyText(CustomCatalog::keyName(key)), catalog.image(key),
                 defaults.image(key));
    }
    list.addColor("borderColor", catalog.borderColor(), defaults.borderColor());
}

} // namespace

// The baseline is built anew on every call, so it follows the defaults compiled into the document
// type. A profile that spells out a default value therefore looks the same as one that leaves it
// out, and an unchanged document gives an empty list.
std::vector<NamedValue> differencesFromDefaults(const CustomizationDocument& document) {
    const CustomizationDocument defaults;
    DifferenceList list;
    addDocumentFields(list, document, defaults);
    addCatalogEntries(list, document.catalog, defaults.catalog);
    return list.take();
}

} // namespace velotrix::profile
