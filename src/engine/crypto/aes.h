// AES-128 (FIPS 197) block encryption.
#pragma once

#include <cstdint>

namespace vtkc {

// The expanded key words w[0 ... 43] of FIPS 197 section 5.2, each read big-endian (the first
// key byte is the top byte of w[0]). Holds key material: wipe it after use.
struct Aes128KeySchedule {
    uint32_t roundKeys[44];
};

void aes128_set_encrypt_key(Aes128KeySchedule* schedule, const uint8_t key[16]);

// One 16-byte block; in and out may be the same buffer.
void aes128_encrypt_block(const Aes128KeySchedule* schedule, const uint8_t in[16], uint8_t out[16]);

} // namespace vtkc
