// Triple DES, EDE form. The final permutation of one DES and the initial permutation of the
// next cancel, so a block passes through IP once, 48 rounds and IP^-1 once.
#include "tdes.h"

#include "des_core.h"

#include <cstdint>

namespace vtkc {

// Both key setups fill the same three schedules, so the block functions need one of them to have
// run but not to know which. A block is loaded into two 32-bit halves, taken through three passes
// of rounds and stored.
void tdes_set_key2(TdesKeySchedule* schedule, const uint8_t key[16]) {
    des_set_key(&schedule->k1, key);
    des_set_key(&schedule->k2, key + 8);
    schedule->k3 = schedule->k1;
}

void tdes_set_key3(TdesKeySchedule* schedule, const uint8_t key[24]) {
    des_set_key(&schedule->k1, key);
    des_set_key(&schedule->k2, key + 8);
    des_set_key(&schedule->k3, key + 16);
}

void tdes_encrypt_block(const TdesKeySchedule* schedule, const uint8_t in[8], uint8_t out[8]) {
    uint32_t left;
    uint32_t right;
    detail::des_load_block(in, left, right);
    detail::des_rounds<false>(schedule->k1, left, right);
    // The middle pass deciphers: with K1 = K2 it cancels the first, leaving single DES under K3.
    detail::des_rounds<true>(schedule->k2, left, right);
    detail::des_rounds<false>(schedule->k3, left, right);
    detail::des_store_block(left, right, out);
}

void tdes_decrypt_block(const TdesKeySchedule* schedule, const uint8_t in[8], uint8_t out[8]) {
    uint32_t left;
    uint32_t right;
    detail::des_load_block(in, left, right);
    // K3 was applied last, so it comes off first, each pass running opposite to its direction in
    // encryption.
    detail::des_rounds<true>(schedule->k3, left, right);
    detail::des_rounds<false>(schedule->k2, left, right);
    detail::des_rounds<true>(schedule->k1, left, right);
    detail::des_store_block(left, right, out);
}

void tdes_decrypt_two_blocks(const TdesKeySchedule* schedule, const uint8_t in[16],
                             uint8_t out[16]) {
    uint32_t left0;
    uint32_t right0;
    uint32_t left1;
    uint32_t right1;
    detail::des_load_block(in, left0, right0);
    detail::des_load_block(in + 8, left1, right1);
    detail::des_rounds_pair<true>(schedule->k3, left0, right0, left1, right1);
    detail::des_rounds_pair<false>(schedule->k2, left0, right0, left1, right1);
    detail::des_rounds_pair<true>(schedule->k1, left0, right0, left1, right1);
    // Both inputs were loaded before this first store, so even partly overlapping buffers cannot
    // spoil the second block.
    detail::des_store_block(left0, right0, out);
    detail::des_store_block(left1, right1, out + 8);
}

} // namespace vtkc
