// An independent model (on OpenSSL's libcrypto) of what the provider side computes: activation
// codes, activation data and the simplest one-time passwords, for end-to-end tests of vtkc.
#pragma once

#include "test_records.h"

#include <array>
#include <cstdint>
#include <string>

namespace vtkc::test {

using Block = std::array<uint8_t, 8>;
using Key16 = std::array<uint8_t, 16>;

// Two-key triple DES (EDE) on one block.
Block tdesEncrypt(const Key16& key, const Block& in);

// The first 16 bytes of SHA-1 over the activation password.
Key16 transportKey(const std::string& activationPassword);

// A one-part code of 16 hexadecimal characters that makes the token secret start with
// secretHalf (every byte of odd parity) for a token of this SV (static secret in clear in
// bytes 5-20) and these seven serial digits.
std::string offlineCode(const Record& sv, const std::string& serialDigits, const Block& secretHalf);

// Activation data of 142 characters carrying the SV (its secret enciphered under the
// transport key of activationPassword), the serial digits and the offline code above, also
// enciphered under the transport key.
std::string activationData(const Record& sv, const std::string& serialDigits,
                           const Block& secretHalf, const std::string& activationPassword);

// The response of an application with EVENT_USED | IV_L_USED, decimal output of six
// characters, single DES under the first token secret half, no host code, no check character.
std::string eventResponse(const Block& secretHalf, uint32_t counter);

// The response of an application with LT_TI_USED only (time step 8 s), decimal output of six
// characters, single DES under the first token secret half, for the time T0 (clock + shift).
std::string timeResponse(const Block& secretHalf, int32_t time);

} // namespace vtkc::test
