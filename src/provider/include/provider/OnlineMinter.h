// Online activation data XFAD for one token: what the provider's activation server answers,
// protected by the transport key of an activation password.
#pragma once

#include "provider/Types.h"

#include <string>
#include <string_view>

namespace velotrix::provider {

struct OnlineActivation {
    int code = 0; // 0; the validation's code for sv; VTKC_ERR_SERIAL_NOT_DIGITS;
                  // VTKC_ERR_ACTIVATION_PASSWORD
    // The SV (its static secret enciphered under the transport key), the serial (each digit
    // as two hexadecimal digits of its ASCII code) and the code parts (each enciphered under
    // the transport key); 142, 146, 158 or 166 characters as the activation format says.
    std::string activationData;
    Secret tokenSecret{};
};

// sv: the token type with its static secret in clear. serial: exactly seven decimal digits.
// activationPassword: 1-4096 characters, no NUL.
OnlineActivation mintOnlineActivation(const Vector& sv, std::string_view serial,
                                      std::string_view activationPassword,
                                      const MintingEntropy& entropy);

} // namespace velotrix::provider
