// Internal to the crypto library: the DES data path shared by single and triple DES.
//
// Bits are numbered as in FIPS 46-3: bit 1 of a 32-bit half is its most significant bit.
// Between the initial and the final permutation each half is held rotated left by one bit
// (bit 32 on top, then bits 1 ... 31). In that form the six-bit groups 2, 4, 6, 8 of the
// expansion E are bits 29-24, 21-16, 13-8 and 5-0 of the word, and groups 1, 3, 5, 7 are the
// same fields of the word rotated right by four, so E costs one rotation.
#pragma once

#include "byte_order.h"
#include "des.h"

#include <array>
#include <bit>
#include <cstdint>
#include <utility>

namespace vtkc::detail {

// desSpBoxes[j][v]: the output of S-box j + 1 for the six-bit group v (first group bit as the
// most significant bit of v), passed through the permutation P, in the rotated form of a half.
// The eight outputs of a round occupy disjoint bits, so XOR assembles f(R, K).
extern const std::array<std::array<uint32_t, 64>, 8> desSpBoxes;

// Exchanges the bits of `low` selected by mask with the bits of `high` shift places above
// them. Applying it twice restores both words.
constexpr void swap_bit_fields(uint32_t& high, uint32_t& low, int shift, uint32_t mask) {
    const uint32_t difference = ((high >> shift) ^ low) & mask;
    low ^= difference;
    high ^= difference << shift;
}

// The initial permutation IP as five exchanges of bit fields, leaving the halves L0 and R0 in
// the rotated form. IP is a transposition of the 8x8 bit matrix of the block, which these
// exchanges perform (checked against the FIPS table at compile time in des.cpp).
constexpr void des_initial_permutation(uint32_t& left, uint32_t& right) {
    swap_bit_fields(left, right, 4, 0x0F0F0F0Fu);
    swap_bit_fields(left, right, 16, 0x0000FFFFu);
    swap_bit_fields(right, left, 2, 0x33333333u);
    swap_bit_fields(right, left, 8, 0x00FF00FFu);
    right = std::rotl(right, 1);
    const uint32_t difference = (left ^ right) & 0xAAAAAAAAu;
    left ^= difference;
    right ^= difference;
    left = std::rotl(left, 1);
}

// The final permutation IP^-1: the exchanges above undone in reverse order. Takes the rotated
// halves of the pre-output (R16, L16).
constexpr void des_final_permutation(uint32_t& left, uint32_t& right) {
    left = std::rotr(left, 1);
    const uint32_t difference = (left ^ right) & 0xAAAAAAAAu;
    left ^= difference;
    right ^= difference;
    right = std::rotr(right, 1);
    swap_bit_fields(right, left, 8, 0x00FF00FFu);
    swap_bit_fields(right, left, 2, 0x33333333u);
    swap_bit_fields(left, right, 16, 0x0000FFFFu);
    swap_bit_fields(left, right, 4, 0x0F0F0F0Fu);
}

// f(R, K) for a rotated half and one round key pair of DesKeySchedule.
inline uint32_t des_round_function(uint32_t half, const uint32_t* roundKey) {
    const uint32_t oddGroups = std::rotr(half, 4) ^ roundKey[0];
    const uint32_t evenGroups = half ^ roundKey[1];
    return desSpBoxes[0][(oddGroups >> 24) & 0x3F] ^ desSpBoxes[2][(oddGroups >> 16) & 0x3F] ^
           desSpBoxes[4][(oddGroups >> 8) & 0x3F] ^ desSpBoxes[6][oddGroups & 0x3F] ^
           desSpBoxes[1][(evenGroups >> 24) & 0x3F] ^ desSpBoxes[3][(evenGroups >> 16) & 0x3F] ^
           desSpBoxes[5][(evenGroups >> 8) & 0x3F] ^ desSpBoxes[7][evenGroups & 0x3F];
}

// The sixteen rounds, round keys in order (encryption) or reversed (decryption). Ends with the
// halves exchanged, as the pre-output (R16, L16) that the final permutation or the next DES
// of triple DES takes.
template <bool Decrypt>
inline void des_rounds(const DesKeySchedule& schedule, uint32_t& left, uint32_t& right) {
    const uint32_t* keys = schedule.roundKeys;
    for (int round = 0; round < 16; round += 2) {
        const int first = Decrypt ? 15 - round : round;
        const int second = Decrypt ? 14 - round : round + 1;
        left ^= des_round_function(right, keys + 2 * first);
        right ^= des_round_function(left, keys + 2 * second);
    }
    const uint32_t swapped = left;
    left = right;
    right = swapped;
}

// The rounds of two independent blocks interleaved: each round waits for the one before, so
// a second block fills the time the first one waits.
template <bool Decrypt>
inline void des_rounds_pair(const DesKeySchedule& schedule, uint32_t& left0, uint32_t& right0,
                            uint32_t& left1, uint32_t& right1) {
    const uint32_t* keys = schedule.roundKeys;
    for (int round = 0; round < 16; round += 2) {
        const int first = Decrypt ? 15 - round : round;
        const int second = Decrypt ? 14 - round : round + 1;
        left0 ^= des_round_function(right0, keys + 2 * first);
        left1 ^= des_round_function(right1, keys + 2 * first);
        right0 ^= des_round_function(left0, keys + 2 * second);
        right1 ^= des_round_function(left1, keys + 2 * second);
    }
    std::swap(left0, right0);
    std::swap(left1, right1);
}

inline void des_load_block(const uint8_t in[8], uint32_t& left, uint32_t& right) {
    left = load_be32(in);
    right = load_be32(in + 4);
    des_initial_permutation(left, right);
}

inline void des_store_block(uint32_t left, uint32_t right, uint8_t out[8]) {
    des_final_permutation(left, right);
    store_be32(out, left);
    store_be32(out + 4, right);
}

} // namespace vtkc::detail
