// Triple DES in the EDE form: encrypt = E(K1, D(K2, E(K1, x))) for two keys, E(K3, D(K2,
// E(K1, x))) for three; decrypt is the inverse.
#pragma once

#include "des.h"

#include <cstdint>

namespace vtkc {

// Holds key material: wipe it after use.
struct TdesKeySchedule {
    DesKeySchedule k1;
    DesKeySchedule k2;
    DesKeySchedule k3;
};

// Two-key form: K1 = key[0..7], K2 = key[8..15], K3 = K1.
void tdes_set_key2(TdesKeySchedule* schedule, const uint8_t key[16]);
// Three-key form: K1, K2, K3 = key[0..7], key[8..15], key[16..23].
void tdes_set_key3(TdesKeySchedule* schedule, const uint8_t key[24]);

// One 8-byte block; in and out may be the same buffer.
void tdes_encrypt_block(const TdesKeySchedule* schedule, const uint8_t in[8], uint8_t out[8]);
void tdes_decrypt_block(const TdesKeySchedule* schedule, const uint8_t in[8], uint8_t out[8]);
// Two independent blocks (ECB over 16 bytes), computed side by side; in and out may be the
// same buffer.
void tdes_decrypt_two_blocks(const TdesKeySchedule* schedule, const uint8_t in[16],
                             uint8_t out[16]);

} // namespace vtkc
