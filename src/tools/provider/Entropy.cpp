/*
 * Decodes a given seed, and otherwise splits random 32-bit words into bytes.
 */
#include "Entropy.h"

#include "provider/Hex.h"

#include <random>

namespace velotrix::tools {

std::optional<provider::MintingEntropy> mintingEntropy(const std::optional<std::string>& seed) {
    if (seed) {
        return provider::fixedFromHex<16>(*seed);
    }
    std::random_device device;
    provider::MintingEntropy entropy{};
    for (size_t i = 0; i < entropy.size(); i += 4) {
        uint32_t word = device();
        for (size_t j = 0; j < 4; ++j) {
            // Stores the low byte first: the word 0x0A0B0C0D becomes 0D 0C 0B 0A.
            entropy[i + j] = static_cast<uint8_t>(word >> (8 * j));
        }
    }
    return entropy;
}

} // namespace velotrix::tools
