// Byte containers shared by the provider's minting and verifying code.
#pragma once

#include <array>
#include <cstdint>

namespace velotrix::provider {

// A static or dynamic vector: the engine's 56-byte record.
using Vector = std::array<uint8_t, 56>;
// A 16-byte secret: the static secret of a token type or the token secret of one token.
using Secret = std::array<uint8_t, 16>;
// One 8-byte activation code part before its text encoding.
using CodePart = std::array<uint8_t, 8>;
// Random material of one minting: bytes 0-7 become the first half of the token secret,
// bytes 8-15 the second half (two-part codes) or the unused second code part.
using MintingEntropy = std::array<uint8_t, 16>;

} // namespace velotrix::provider
