// The random material of one minting: fixed by --seed, otherwise from std::random_device.
#pragma once

#include "provider/Types.h"

#include <optional>
#include <string>

namespace velotrix::tools {

// seed: 32 hexadecimal digits, used as the 16 bytes as they are; nullopt for any other seed
// text. Without a seed the bytes come from std::random_device.
std::optional<provider::MintingEntropy> mintingEntropy(const std::optional<std::string>& seed);

} // namespace velotrix::tools
