/*
 * Converts bytes to upper-case hexadecimal text and back, accepting both letter cases when
 * reading.
 */
#include "provider/Hex.h"

namespace velotrix::provider {

namespace {

int nibbleValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    // Negative, so it can't be confused with a digit's value of 0 to 15.
    return -1;
}

} // namespace

std::string toHex(const uint8_t* bytes, size_t length) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(2 * length);
    for (size_t i = 0; i < length; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    return text;
}

// Odd length or one bad character refuses the whole text, while empty text gives an empty vector.
// "4F" becomes 4 * 16 + 15 = 79.
std::optional<std::vector<uint8_t>> fromHex(std::string_view text) {
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = nibbleValue(text[i]);
        int low = nibbleValue(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    }
    return bytes;
}

} // namespace velotrix::provider
