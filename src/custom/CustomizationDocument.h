// The customization document: the provider's configuration of the token (static vector,
// activation modes, signature field limits, server addresses, names of the servers' answer
// fields) and the catalogue of texts, label styles, images and border colour, as read from
// the XML file. A value type: an accepted download replaces the application's document by
// assignment.
#pragma once

#include "custom/CustomCatalog.h"
#include "custom/UrlSpec.h"

#include <QString>
#include <array>
#include <cstdint>

// libxml2's node type, declared here so that users of the document need not see libxml2.
typedef struct _xmlNode xmlNode;

namespace velotrix {

struct OnlineActivationSettings {
    bool enabled = false;
    UrlSpec url;
    // Names of the fields in the activation server's answer.
    QString serverTimeKey;
    QString xfadKey;
    QString returnCodeKey;
    QString messageKey;
    QString urlKey;

    bool operator==(const OnlineActivationSettings&) const = default;
};

struct OfflineActivationSettings {
    bool enabled = false;
    QString staticVector; // hexadecimal digits; checked only when enabled

    bool operator==(const OfflineActivationSettings&) const = default;
};

// Length limits of one signature data field, in characters; no relation between them is
// enforced.
struct SignatureFieldLimits {
    int32_t minLength = 0;
    int32_t maxLength = 16;

    bool operator==(const SignatureFieldLimits&) const = default;
};

struct TimeSynchronizationSettings {
    UrlSpec url;
    QString serverTimeKey; // name of the time field in the time server's answer

    bool operator==(const TimeSynchronizationSettings&) const = default;
};

class CustomizationDocument {
public:
    static constexpr int signatureFieldCount = 8; // DTF1 ... DTF8
    static constexpr int newsLinkCount = 4;

    // The codes of parse: 0, or the static-vector check's failure.
    static constexpr int parseOk = 0;
    static constexpr int staticVectorLengthWrong = 1;    // first byte * 2 != number of digits
    static constexpr int staticVectorNotHexadecimal = 2; // a character outside 0-9, A-F
    static constexpr int staticVectorEmpty = 3;

    QString identifier;
    OnlineActivationSettings onlineActivation;
    OfflineActivationSettings offlineActivation;
    // Index 0 is DTF1; DTF1 needs at least one character by default, the others none.
    std::array<SignatureFieldLimits, signatureFieldCount> signatureFields{
        {{1, 16}, {0, 16}, {0, 16}, {0, 16}, {0, 16}, {0, 16}, {0, 16}, {0, 16}}};
    UrlSpec eBankingUrl;
    UrlSpec eSignatureUrl;
    TimeSynchronizationSettings synchronizeTime;
    std::array<UrlSpec, newsLinkCount> onlineNewsUrls;
    UrlSpec onlineHelpUrl;
    CustomCatalog catalog;

    // Fills the document from the document element of a parsed tree (the VELOTRIX element
    // below it). Items the tree does not name keep their current values, except the border
    // colour, which a missing or incomplete CustomBorderColor resets to its default. Returns
    // parseOk, or the static-vector code on which reading stopped; what was read before the
    // failure stays. A null element, or one without a VELOTRIX child, changes nothing and
    // returns parseOk. Does not keep the tree.
    int parse(const xmlNode* documentElement);

    bool operator==(const CustomizationDocument&) const = default;
};

} // namespace velotrix
