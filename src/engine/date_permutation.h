// The fixed byte permutation of the date-mode scramble.
#pragma once

#include <array>
#include <cstdint>

namespace vtkc {

// Maps every byte whose two nibbles are decimal digits onto such a byte, so that a decimal
// response stays decimal; verifiers must use the very same table.
const std::array<uint8_t, 256>& date_permutation();

} // namespace vtkc
