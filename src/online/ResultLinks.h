// The E-Banking and E-Signature addresses with the computed code filled in.
#pragma once

#include "online/ResultPath.h"
#include "platform/LinkOpener.h"

#include <QString>
#include <array>
#include <cstdint>

namespace velotrix {

class CustomizationDocument;
class TokenStore;

// The token's values that may go into the address.
struct ResultTokenValues {
    uint8_t options = 0; // the mode's application options (ApplicationOption bits)
    QString serialNumber;
    QString userId;
};

// Read from the store (its settings are decoded anew).
ResultTokenValues resultTokenValues(ResultMode mode, const TokenStore& store);

// What the user computed and typed.
struct ResultCode {
    QString code;     // the one-time password or the signature
    QString hostCode; // may be empty
    // Signature modes only: the typed data field values (index 0 is data field 1) and how
    // many fields the application has.
    std::array<QString, 8> dataFields;
    int dataFieldCount = 0;
};

// The address of the mode's page: linkAddress of eBankingUrl (One-Time Password, E-Banking) or
// eSignatureUrl (Signature, E-Signature), then, one after the other over the whole text:
// %_serialNumber_%; %_otp_% or, in the signature modes, %_sg_%; in the signature modes
// %_dtf1_% always and %_dtf2_% ... %_dtf8_% up to the data field count; and %_userId_% only
// when OptionUsesUserId is set. Because each placeholder is replaced over the whole text, a
// value inserted earlier that contains a later placeholder is replaced again by that later
// one; a value containing an earlier placeholder stays as it is. Placeholders without a
// value stay as typed. Values are inserted as they are, without percent-encoding.
LinkAddress resultLinkAddress(ResultMode mode, const CustomizationDocument& document,
                              const ResultTokenValues& token, const ResultCode& result);

} // namespace velotrix
