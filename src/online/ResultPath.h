// Which way a computed code takes: shown offline, or sent to the provider's page.
#pragma once

#include <cstdint>

namespace velotrix {

class TokenSettings;

// The four applications whose codes the result presentation shows.
enum class ResultMode { Otp, EBanking, Signature, ESignature };

enum class ResultPath {
    Offline,            // the code is shown; nothing is opened
    OnlineAfterConfirm, // the code is shown; Next opens the provider's page
    OnlineAtOnce,       // nothing is shown; the provider's page opens at once
};

bool isSignatureMode(ResultMode mode);

// The options byte of the mode's application: SV byte 51 for One-Time Password and
// E-Banking, SV byte 52 for Signature and E-Signature (ApplicationOption bits).
uint8_t applicationOptions(ResultMode mode, const TokenSettings& settings);

// E-Banking and E-Signature always go online. The plain One-Time Password and Signature go
// online when OptionGoesOnline is set and OptionPlainItemOffline is clear. Online, the code
// is shown first when OptionCodeBeforeOnline is set.
ResultPath chooseResultPath(ResultMode mode, uint8_t options);

} // namespace velotrix
