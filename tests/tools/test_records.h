// Records built byte by byte for the vtkc tests, and their hexadecimal texts.
#pragma once

#include "Hex.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace vtkc::test {

using Record = std::array<uint8_t, 56>;

// The seven serial digits the test DVs carry, and the prefix in SV bytes 2-4.
inline constexpr const char* SERIAL_DIGITS = "1234567";
inline constexpr const char* SERIAL_PREFIX = "VTX";

// A static vector that validates: 6-digit decimal responses of application 1 with the event
// counter (EVENT_USED | IV_L_USED), no password check (method 0), application 2 disabled,
// error action 0, no try limits, serial prefix SERIAL_PREFIX, static secret zero.
Record validSv();

// Application 1 flags, big-endian in SV bytes 31-34.
void setApp1Flags(Record& sv, uint32_t flags);

// An activated DV (length 0x38, state 1) with SERIAL_DIGITS, a token secret held in clear
// (01 02 ... 10), counters and check value zero.
Record activeDv();

// Upper-case hexadecimal, two digits per byte.
inline std::string hex(std::span<const uint8_t> bytes) {
    return velotrix::test::toHex(bytes);
}
// Upper- or lower-case hexadecimal, two digits per byte; the text must be 112 digits.
Record recordFromHex(const std::string& text);

} // namespace vtkc::test
