// Hexadecimal text of bytes, two digits per byte, high nibble first.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velotrix::test {

enum class HexCase { Upper, Lower };

std::string toHex(std::span<const uint8_t> bytes, HexCase letters = HexCase::Upper);

// Either case; spaces are skipped. A character that is not a digit, or an odd number of
// digits, fails the running test.
std::vector<uint8_t> fromHex(std::string_view text);

} // namespace velotrix::test
