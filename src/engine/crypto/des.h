// DES (FIPS 46-3) block cipher. The parity bits of a key are ignored.
#pragma once

#include <cstdint>

namespace vtkc {

// The 16 round keys of one DES key, expanded once and used for both directions. Round i
// (0 ... 15) has roundKeys[2i] = its six-bit groups 1, 3, 5, 7 and roundKeys[2i + 1] = groups
// 2, 4, 6, 8, each word holding its four groups at bits 29-24, 21-16, 13-8 and 5-0. Holds key
// material: wipe it after use.
struct DesKeySchedule {
    uint32_t roundKeys[32];
};

// Expands an 8-byte key; any key is accepted (weak keys too).
void des_set_key(DesKeySchedule* schedule, const uint8_t key[8]);

// One 8-byte block; in and out may be the same buffer.
void des_encrypt_block(const DesKeySchedule* schedule, const uint8_t in[8], uint8_t out[8]);
void des_decrypt_block(const DesKeySchedule* schedule, const uint8_t in[8], uint8_t out[8]);

} // namespace vtkc
