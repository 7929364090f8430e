// The settings of a customization document that differ from a fresh document's, as named
// values: what a profile changes, in a stable order (the document's fields, then the
// catalogue's labels, texts and images in catalogue order, then the border colour).
#pragma once

#include "custom/CustomizationDocument.h"

#include <string>
#include <vector>

namespace velotrix::profile {

struct NamedValue {
    std::string name;  // e.g. "onlineActivation.url.authority", "label.DefaultSectionTitle.color"
    std::string value; // UTF-8, unescaped
};

// Names: identifier; onlineActivation.enabled / .url.<part> / .serverTimeKey / .xfadKey /
// .returnCodeKey / .messageKey / .urlKey; offlineActivation.enabled / .staticVector;
// signatureFields.DTF<n>.minLength / .maxLength; eBankingUrl.<part>; eSignatureUrl.<part>;
// synchronizeTime.url.<part> / .serverTimeKey; onlineNewsUrls.<1-4>.<part>;
// onlineHelpUrl.<part>; label.<key>.<text|align|color|fontName|size|bold|italic|underline>;
// text.<key>; image.<key>.<part>; borderColor. <part> is scheme, authority, port, path or
// phone. Booleans are true or false, colours red,green,blue in decimal.
std::vector<NamedValue> differencesFromDefaults(const CustomizationDocument& document);

} // namespace velotrix::profile
