// What vtkc should accept and print for the test records, minted and computed with the token
// model (tests/support/token_model): activation codes, activation data and the simplest
// one-time passwords.
#pragma once

#include "test_records.h"
#include "token_records.h"

#include <cstdint>
#include <string>

namespace vtkc::test {

using vtest::Block;
using vtest::Key16;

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
// characters, single DES under the first token secret half, no host code, no check character,
// for the counter value it uses (the stored one plus one).
std::string eventResponse(const Block& secretHalf, uint32_t counter);

// The response of an application with LT_TI_USED only (time step 8 s), decimal output of six
// characters, single DES under the first token secret half, for the time T0 (clock + shift).
std::string timeResponse(const Block& secretHalf, int32_t time);

} // namespace vtkc::test
