// Offline activation input for one token: what the user types into the offline activation
// screen, and the token secret activation will derive from it.
#pragma once

#include "provider/Types.h"

#include <string>
#include <string_view>

namespace velotrix::provider {

struct OfflineActivation {
    int code = 0;       // 0; the validation's code for sv; VTKC_ERR_SERIAL_NOT_DIGITS
    std::string svText; // 112 upper-case hexadecimal characters, static secret in clear
    std::string serial; // the seven serial digits
    std::string code1;  // 16 hexadecimal characters or 20 decimal digits
    std::string code2;  // likewise; empty for a one-part code
    Secret tokenSecret{};
};

// sv: the token type with its static secret in clear; its activation format decides the
// number and encoding of the code parts. serial: exactly seven decimal digits.
OfflineActivation mintOfflineActivation(const Vector& sv, std::string_view serial,
                                        const MintingEntropy& entropy);

} // namespace velotrix::provider
