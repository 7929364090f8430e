/*
 * Derives the identifiers that belong to a host name and tests a given one against them.
 * checkIdentifier computes the candidates one by one through identifierCandidate and stops at the
 * first match; nothing is kept between calls.
 */
#include "custom/Identifier.h"

#include "crypto/sha1.h"
#include "platform/BuildSettings.h"

#include <array>
#include <cstdint>

namespace velotrix {

namespace {

constexpr int candidateCount = 20;
constexpr std::size_t identifierLength = 40;
constexpr char upperHexDigits[] = "0123456789ABCDEF";

// Lower case of an ISO-8859-1 byte: A-Z and the accented capitals (except the multiplication
// sign 0xD7) map to their small letters; every other byte stays.
char latin1Lower(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7)) {
        return static_cast<char>(byte + 0x20);
    }
    return c;
}

// Changing only a-z is enough, since candidates consist of 0-9 and A-F.
char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

std::string identifierCandidate(int n, std::string_view host) {
    // The empty result cannot equal the 40-character text in checkIdentifier, so no identifier
    // matches an empty host.
    if (host.empty() || n < 1 || n > candidateCount) {
        return {};
    }
    std::string text;
    // 7 becomes "07" and 20 becomes "20"; the range test above keeps n to two digits.
    text.push_back(static_cast<char>('0' + n / 10));
    text.push_back(static_cast<char>('0' + n % 10));
    for (const char c : host) {
        text.push_back(latin1Lower(c));
    }
    text += build::providerConstantHex;

    std::array<uint8_t, 20> digest{};
    vtkc::sha1(reinterpret_cast<const uint8_t*>(text.data()), text.size(), digest.data());
    std::string hex;
    hex.reserve(identifierLength);
    // High half first: 0x3F becomes "3F", and 20 bytes give 40 digits.
    for (const uint8_t byte : digest) {
        hex.push_back(upperHexDigits[byte >> 4]);
        hex.push_back(upperHexDigits[byte & 0x0F]);
    }
    return hex;
}

bool checkIdentifier(std::string_view identifier, std::string_view host) {
    if (identifier.size() != identifierLength) {
        return false;
    }
    std::string upper(identifier);
    for (char& c : upper) {
        c = asciiUpper(c);
    }
    for (int n = 1; n <= candidateCount; ++n) {
        if (upper == identifierCandidate(n, host)) {
            return true;
        }
    }
    return false;
}

} // namespace velotrix
