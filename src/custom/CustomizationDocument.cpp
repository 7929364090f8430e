/*
 * Copies the values of a parsed XML tree into a CustomizationDocument. parse finds the VELOTRIX
 * element and passes its sections one after another to small readers, which write through the xml
 * helpers straight into the fields they are given. A missing element travels as a null pointer
 * through nested lookups, so the readers rely on the helpers accepting null and leaving the target
 * as it is. Offline activation is the one section that can fail, and its result decides whether
 * the sections after it are read at all.
 */
#include "custom/CustomizationDocument.h"

#include "custom/XmlNodes.h"

#include <string>
#include <string_view>

namespace velotrix {

namespace {

using xml::firstChildElement;
using xml::nextSameNameSibling;

// makeRgb puts red in the low byte, so this orange is stored as 0x1D97F8, not as 0xF8971D.
constexpr Rgb defaultBorderColor = makeRgb(248, 151, 29);

// Lower-case a-f is refused too, which is why upperHexValue handles just these two ranges.
bool isUpperHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}

// Needs a character that isUpperHexDigit accepts. One comparison is enough because the digits come
// before the letters in character order: '7' gives 7 and 'C' gives 67 - 65 + 10 = 12.
int upperHexValue(QChar c) {
    return c <= u'9' ? c.unicode() - u'0' : c.unicode() - u'A' + 10;
}

// Unlike the offline settings, the address and the field names are read even when the mode is
// disabled.
void readOnlineActivation(const xmlNode* online, OnlineActivationSettings& target) {
    if (online == nullptr) {
        return;
    }
    xml::readAttributeBoolean(online, "enabled", target.enabled);
    xml::readUrl(firstChildElement(online, "URL"), target.url);
    const xmlNode* response = firstChildElement(online, "ActivationResponse");
    xml::readElementText(firstChildElement(response, "PARAM_KEY_SERVER_TIME"),
                         target.serverTimeKey);
    xml::readElementText(firstChildElement(response, "PARAM_KEY_XFAD"), target.xfadKey);
    xml::readElementText(firstChildElement(response, "PARAM_KEY_RETURN_CODE"),
                         target.returnCodeKey);
    xml::readElementText(firstChildElement(response, "PARAM_KEY_MESSAGE"), target.messageKey);
    xml::readElementText(firstChildElement(response, "PARAM_KEY_URL"), target.urlKey);
}

// The static vector is read and checked only when offline activation is enabled; the checks
// run on the field's value, so an enabled mode without a StaticVector element is empty.
int readOfflineActivation(const xmlNode* offline, OfflineActivationSettings& target) {
    if (offline == nullptr) {
        return CustomizationDocument::parseOk;
    }
    // Without the attribute the field keeps its earlier value, and the test below then works on
    // that value.
    xml::readAttributeBoolean(offline, "enabled", target.enabled);
    if (!target.enabled) {
        return CustomizationDocument::parseOk;
    }
    xml::readElementText(firstChildElement(offline, "StaticVector"), target.staticVector);
    const QString& digits = target.staticVector;
    if (digits.isEmpty()) {
        return CustomizationDocument::staticVectorEmpty;
    }
    // Has to come before the length check, which passes the first two characters to upperHexValue.
    // A vector with both a bad character and a wrong length is therefore reported as not
    // hexadecimal.
    for (const QChar c : digits) {
        if (!isUpperHexDigit(c)) {
            return CustomizationDocument::staticVectorNotHexadecimal;
        }
    }
    // The first byte is the vector's length in bytes. A single digit is always wrong: twice a
    // byte is never one.
    if (digits.size() < 2 ||
        2 * (upperHexValue(digits[0]) * 16 + upperHexValue(digits[1])) != digits.size()) {
        // The length byte counts itself. "03A1B2" has 6 digits and 2 * 3 = 6, so it passes, while
        // "04A1B2" would need 8 digits and ends here.
        return CustomizationDocument::staticVectorLengthWrong;
    }
    return CustomizationDocument::parseOk;
}

// "DTF1" ... "DTF8" give 0 ... 7; anything else -1.
int signatureFieldIndex(const std::string& id) {
    // The size is tested first so that id[3] exists. "DTF3" gives 2, while "DTF0", "DTF9" and
    // "DTF10" give -1.
    if (id.size() == 4 && id.compare(0, 3, "DTF") == 0 && id[3] >= '1' && id[3] <= '8') {
        return id[3] - '1';
    }
    return -1;
}

// The id, not the position, picks the array slot, so the fields may come in any order. When an id
// is repeated, the later element overwrites the limits it names.
void readSignatureData(const xmlNode* signatureData, CustomizationDocument& document) {
    for (const xmlNode* field = firstChildElement(signatureData, "SignatureDTFDef");
         field != nullptr; field = nextSameNameSibling(field)) {
        const auto id = xml::attributeBytes(field, "id");
        const int index = id ? signatureFieldIndex(*id) : -1;
        if (index < 0) {
            continue;
        }
        // signatureFieldIndex gives at most 7 and negative results were skipped above, so the
        // index stays inside the eight entries.
        SignatureFieldLimits& limits = document.signatureFields[static_cast<std::size_t>(index)];
        xml::readAttributeInteger(field, "minLength", limits.minLength);
        xml::readAttributeInteger(field, "maxLength", limits.maxLength);
    }
}

void readUrlOf(const xmlNode* section, UrlSpec& target) {
    xml::readUrl(firstChildElement(section, "URL"), target);
}

void readSynchronizeTime(const xmlNode* section, TimeSynchronizationSettings& target) {
    readUrlOf(section, target.url);
    xml::readElementText(firstChildElement(firstChildElement(section, "SynchronizeTimeResponse"),
                                           "PARAM_KEY_SERVER_TIME"),
                         target.serverTimeKey);
}

// Addresses fill the slots by position. With two URL elements slots 0 and 1 are written and the
// other two keep their values; a fifth URL element is ignored.
void readOnlineNews(const xmlNode* section,
                    std::array<UrlSpec, CustomizationDocument::newsLinkCount>& target) {
    const xmlNode* url = firstChildElement(section, "URL");
    for (UrlSpec& slot : target) {
        if (url == nullptr) {
            return;
        }
        xml::readUrl(url, slot);
        url = nextSameNameSibling(url);
    }
}

// Calls apply(entry element, id) for each entry named entryName below the section, in
// document order; entries without an id are skipped.
template <typename Apply>
void forEachEntry(const xmlNode* section, const char* entryName, Apply apply) {
    for (const xmlNode* entry = firstChildElement(section, entryName); entry != nullptr;
         entry = nextSameNameSibling(entry)) {
        if (const auto id = xml::attributeBytes(entry, "id")) {
            // The view points into the local id string and ends with this iteration, so apply must
            // not keep it.
            apply(entry, std::string_view(*id));
        }
    }
}

// Each property is read on its own, so a label that names only a colour keeps its text, alignment
// and font.
void readLabel(const xmlNode* label, LabelStyle& target) {
    if (label == nullptr) {
        return;
    }
    const xmlNode* text = firstChildElement(label, "Text");
    xml::readElementText(text, target.text);
    xml::readAttributeText(text, "align", target.align);
    xml::readColor(firstChildElement(label, "Color"), target.color);
    if (const xmlNode* font = firstChildElement(label, "Font")) {
        xml::readAttributeText(font, "name", target.fontName);
        xml::readAttributeInteger(font, "size", target.size);
        xml::readAttributeBoolean(font, "bold", target.bold);
        xml::readAttributeBoolean(font, "italic", target.italic);
        xml::readAttributeBoolean(font, "underline", target.underline);
    }
}

// The catalogue turns an id into a pointer to the entry to fill, and an id it does not know gives
// null and is skipped. Entries are written in place, so a repeated id is applied over the earlier
// one.
void readCatalog(const xmlNode* velotrix, CustomCatalog& catalog) {
    forEachEntry(firstChildElement(velotrix, "CustomLabels"), "CustomLabel",
                 [&catalog](const xmlNode* entry, std::string_view id) {
                     if (LabelStyle* label = catalog.labelForKey(id)) {
                         readLabel(firstChildElement(entry, "Label"), *label);
                     }
                 });
    forEachEntry(firstChildElement(velotrix, "CustomTexts"), "CustomText",
                 [&catalog](const xmlNode* entry, std::string_view id) {
                     if (QString* text = catalog.textForKey(id)) {
                         xml::readElementText(firstChildElement(entry, "PlainText"), *text);
                     }
                 });
    forEachEntry(firstChildElement(velotrix, "CustomImages"), "CustomImage",
                 [&catalog](const xmlNode* entry, std::string_view id) {
                     if (UrlSpec* image = catalog.imageForKey(id)) {
                         xml::readUrl(firstChildElement(entry, "URL"), *image);
                     }
                 });

    // Unlike every other item, a missing or incomplete border colour is not "keep the current
    // value": it always means the built-in colour.
    Rgb border = defaultBorderColor;
    xml::readColor(firstChildElement(firstChildElement(velotrix, "CustomBorderColor"), "Color"),
                   border);
    catalog.setBorderColor(border);
}

} // namespace

int CustomizationDocument::parse(const xmlNode* documentElement) {
    const xmlNode* velotrix = firstChildElement(documentElement, "VELOTRIX");
    if (velotrix == nullptr) {
        return parseOk;
    }

    // Read before the activation data, so the identifier is already set when a bad static vector
    // stops the reading.
    xml::readElementText(firstChildElement(velotrix, "VELOTRIXID"), identifier);

    const xmlNode* activation = firstChildElement(velotrix, "ActivationData");
    readOnlineActivation(firstChildElement(activation, "OnlineActivation"), onlineActivation);
    const int code = readOfflineActivation(firstChildElement(activation, "OfflineActivation"),
                                           offlineActivation);
    // Stopping here leaves the signature limits, the remaining addresses and the catalogue, border
    // colour included, at their previous values.
    if (code != parseOk) {
        return code;
    }

    readSignatureData(firstChildElement(velotrix, "SignatureData"), *this);
    readUrlOf(firstChildElement(velotrix, "EBankingData"), eBankingUrl);
    readUrlOf(firstChildElement(velotrix, "ESignatureData"), eSignatureUrl);
    readSynchronizeTime(firstChildElement(velotrix, "SynchronizeTimeData"), synchronizeTime);
    readOnlineNews(firstChildElement(velotrix, "OnlineNewsData"), onlineNewsUrls);
    readUrlOf(firstChildElement(velotrix, "OnlineHelpData"), onlineHelpUrl);
    readCatalog(velotrix, catalog);
    return parseOk;
}

} // namespace velotrix
