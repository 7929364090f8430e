// Hexadecimal texts of byte strings and records, strictly validated (the provider reads what
// a person typed; the engine's unvalidated reader is for the token side).
#pragma once

#include "provider/Types.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velotrix::provider {

// Two upper-case characters per byte, high nibble first.
std::string toHex(const uint8_t* bytes, size_t length);

template <size_t N>
std::string toHex(const std::array<uint8_t, N>& bytes) {
    return toHex(bytes.data(), N);
}

// An even number of hexadecimal digits of either case; nullopt for anything else.
std::optional<std::vector<uint8_t>> fromHex(std::string_view text);

// Exactly 2 * N hexadecimal digits of either case into N bytes.
template <size_t N>
std::optional<std::array<uint8_t, N>> fixedFromHex(std::string_view text) {
    if (text.size() != 2 * N) {
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> bytes = fromHex(text);
    if (!bytes) {
        return std::nullopt;
    }
    std::array<uint8_t, N> out{};
    for (size_t i = 0; i < N; ++i) {
        out[i] = (*bytes)[i];
    }
    return out;
}

// A vector text: exactly 112 hexadecimal digits.
inline std::optional<Vector> vectorFromText(std::string_view text) {
    return fixedFromHex<56>(text);
}

} // namespace velotrix::provider
