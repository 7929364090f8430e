// Text encodings and byte-order helpers shared by the engine's operations.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vtkc {

inline uint8_t char_code(char c) {
    return static_cast<uint8_t>(c);
}

inline uint32_t read_be32(const uint8_t* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
           uint32_t{bytes[3]};
}

inline void write_be32(uint8_t* bytes, uint32_t value) {
    bytes[0] = static_cast<uint8_t>(value >> 24);
    bytes[1] = static_cast<uint8_t>(value >> 16);
    bytes[2] = static_cast<uint8_t>(value >> 8);
    bytes[3] = static_cast<uint8_t>(value);
}

inline bool is_decimal_digit(char c) {
    return c >= '0' && c <= '9';
}
inline bool is_upper_hex_digit(char c) {
    return is_decimal_digit(c) || (c >= 'A' && c <= 'F');
}
// Letter of either case, digit or full stop.
bool is_password_char(char c);
// 0-15 for 0-9, A-F, a-f; 255 for any other character.
uint8_t hex_value(char c);

// Length of a NUL-terminated text, counting at most limit characters (so a text without
// a terminator near its start is never read further than needed).
size_t bounded_length(const char* text, size_t limit);

// Two upper-case characters per byte, high nibble first; writes 2 * length characters and a
// terminator.
void bytes_to_hex(const uint8_t* bytes, size_t length, char* out);

// Engine-side reader: 2 * length characters, no validation; character x gives the nibble
// x - 48 below 58 and x - 55 otherwise, low four bits kept.
void hex_to_bytes_unchecked(const char* text, uint8_t* out, size_t length);

// True when text is exactly 32 upper-case hexadecimal characters.
bool is_key_text(const char* text);
// Decodes a checked key text into 16 bytes.
void key_text_to_bytes(const char* keyText, uint8_t key[16]);
void key_bytes_to_text(const uint8_t key[16], char keyText[33]);

// 20 characters as two 10-digit decimal numbers (each character counts as its code minus
// 48, unvalidated, modulo 2^32) into two big-endian 32-bit halves.
void decimal20_to_bytes(const char* digits, uint8_t out[8]);
// The two big-endian halves as 10 digits each with leading zeros, plus a terminator.
void bytes_to_decimal20(const uint8_t bytes[8], char out[21]);

// Unsigned decimal text of value, plus a terminator; returns the number of digits.
int format_unsigned(uint32_t value, char* out);

} // namespace vtkc
