/*
 * Converts between bytes and hexadecimal text for tests, reporting malformed text as a non-fatal
 * failure, so the test runs on with whatever fromHex() returns.
 */
#include "Hex.h"

#include <gtest/gtest.h>

namespace velotrix::test {
namespace {

int nibble(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    return -1;
}

} // namespace

std::string toHex(std::span<const uint8_t> bytes, HexCase letters) {
    const char* digits = letters == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    text.reserve(2 * bytes.size());
    for (const uint8_t byte : bytes) {
        // The byte 0xA9 gives index 10, then index 9: "A9" or "a9".
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

std::vector<uint8_t> fromHex(std::string_view text) {
    std::vector<uint8_t> bytes;
    // Negative while no first digit is waiting. For "4 3", 4 waits across the space, then 3
    // completes 4 << 4 | 3 = 0x43.
    int high = -1;
    for (const char digit : text) {
        if (digit == ' ') {
            continue;
        }
        const int value = nibble(digit);
        if (value < 0) {
            // Bytes already decoded are dropped here, whereas an odd count keeps the complete
            // ones.
            ADD_FAILURE() << "not a hexadecimal digit in \"" << text << "\"";
            return {};
        }
        if (high < 0) {
            high = value;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | value));
            high = -1;
        }
    }
    if (high >= 0) {
        ADD_FAILURE() << "odd number of hexadecimal digits in \"" << text << "\"";
    }
    return bytes;
}

} // namespace velotrix::test
