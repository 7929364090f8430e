// The activation code of one token: the inverse of the engine's code check. From the static
// secret, the serial number and random material it chooses the token secret and the code
// parts that make activation derive exactly that secret.
#pragma once

#include "provider/Types.h"

#include <optional>
#include <string>
#include <string_view>

namespace velotrix::provider {

struct ActivationCode {
    CodePart part1{};
    std::optional<CodePart> part2; // present when the activation format has two parts
    Secret tokenSecret{};          // what activation stores: D1 followed by D2
};

// True for exactly seven ASCII decimal digits.
bool isSerialDigits(std::string_view serialDigits);

// True when the activation format of sv asks for two code parts (bit 0x20).
bool hasTwoCodeParts(const Vector& sv);
// True when the code parts are written as 20 decimal digits (format low nibble 2).
bool hasDecimalCodeParts(const Vector& sv);
// True when either application block has doubleLengthKey set (enabled or not: activation
// reads both bytes).
bool usesDoubleLengthKey(const Vector& sv);

// sv: a valid static vector with its static secret in clear. serialDigits: seven digits
// (isSerialDigits). The first half of the token secret is entropy bytes 0-7 with odd parity;
// the second half is entropy bytes 8-15 with odd parity for a two-part code, derived from
// part 1 for a one-part code, and zero when no application uses a double-length key (a
// second part, when the format has one, is then entropy bytes 8-15 as they are).
ActivationCode mintActivationCode(const Vector& sv, std::string_view serialDigits,
                                  const MintingEntropy& entropy);

// A code part as its activation text: 16 upper-case hexadecimal characters, or 20 decimal
// digits (each big-endian 32-bit half as 10 digits).
std::string encodeCodePart(const CodePart& part, bool decimal);

} // namespace velotrix::provider
