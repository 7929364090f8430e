// The 56-byte records and the hexadecimal texts they travel as on the command line.
#pragma once

#include "vtkc/vtkc.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vtkc::cli {

using Record = std::array<uint8_t, VTKC_VECTOR_SIZE>;

// The store-side reader: reads hexadecimal digits up to the first other character; the
// bytes not read are zero (so a short or empty text is not an error).
Record readRecord(const std::string& text);

// 112 upper-case hexadecimal characters.
std::string recordText(const Record& record);

// Two upper-case hexadecimal characters per byte, high nibble first.
std::string hexText(std::span<const uint8_t> bytes);

} // namespace vtkc::cli
