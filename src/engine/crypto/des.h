// DES (FIPS 46-3) block cipher. The parity bits of a key are ignored.
#pragma once

#include <cstdint>

namespace vtkc {

// The 16 round keys of one DES key, expanded once and used for both directions.
struct DesKeySchedule {
    uint32_t roundKeys[32];
};

void des_set_key(DesKeySchedule* schedule, const uint8_t key[8]);

// One 8-byte block; in and out may be the same buffer.
void des_encrypt_block(const DesKeySchedule* schedule, const uint8_t in[8], uint8_t out[8]);
void des_decrypt_block(const DesKeySchedule* schedule, const uint8_t in[8], uint8_t out[8]);

} // namespace vtkc
