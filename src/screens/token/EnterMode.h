// The five modes of the password and parameters screen.
#pragma once

namespace velotrix {

enum class EnterMode {
    Otp,        // One-Time Password
    EBanking,   // One-Time Password that goes online
    Signature,  // signature over the data fields
    ESignature, // signature that goes online
    TokenInfo,  // the password opens the token information
};

} // namespace velotrix
