// Byte helpers of the crypto tests: hexadecimal text and seeded random data.
#pragma once

#include "Hex.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace vtkc::test {

using Bytes = std::vector<uint8_t>;

// Two hexadecimal digits per byte, either case; spaces are skipped. Malformed text fails the
// running test.
inline Bytes from_hex(std::string_view hex) {
    return velotrix::test::fromHex(hex);
}
// Lower-case, as the published vectors are written.
inline std::string to_hex(const uint8_t* bytes, size_t length) {
    return velotrix::test::toHex({bytes, length}, velotrix::test::HexCase::Lower);
}
inline std::string to_hex(const Bytes& bytes) {
    return to_hex(bytes.data(), bytes.size());
}

inline Bytes from_text(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Deterministic random data, so that a failing case can be replayed.
class RandomBytes {
public:
    explicit RandomBytes(uint64_t seed) : m_engine(seed) {}

    Bytes bytes(size_t length);
    // Uniform in [low, high].
    size_t between(size_t low, size_t high);

private:
    std::mt19937_64 m_engine;
};

} // namespace vtkc::test
