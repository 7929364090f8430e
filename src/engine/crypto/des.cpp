// DES (FIPS 46-3). The standard's tables are written below as printed there; the fast tables
// the cipher uses are derived from them at compile time, and the bit-exchange networks that
// replace IP, IP^-1 and PC-1 are checked against the printed tables by static_assert.
#include "des.h"

#include "byte_order.h"
#include "des_core.h"

#include <array>
#include <bit>
#include <cstdint>

namespace vtkc {
namespace {

// FIPS 46-3 initial permutation: output bit n is input bit initialPermutation[n - 1].
constexpr uint8_t initialPermutation[64] = {
    58, 50, 42, 34, 26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4,  62, 54, 46, 38, 30, 22,
    14, 6,  64, 56, 48, 40, 32, 24, 16, 8,  57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35,
    27, 19, 11, 3,  61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7,
};

// FIPS 46-3 S-boxes S1 ... S8: sBoxes[j][row][column], row = first and last bit of the
// six-bit group, column = the four middle bits.
constexpr uint8_t sBoxes[8][4][16] = {
    {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
     {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
     {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
     {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
    {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
     {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
     {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
     {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
    {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
     {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
     {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
     {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
    {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
     {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
     {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
     {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
    {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
     {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
     {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
     {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
    {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
     {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
     {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
     {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
    {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
     {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
     {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
     {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
    {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
     {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
     {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
     {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}},
};

// FIPS 46-3 permutation P of the S-box outputs: output bit n is input bit permutationP[n - 1].
constexpr uint8_t permutationP[32] = {
    16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25,
};

// FIPS 46-3 permuted choice 1: C0 is key bits pc1[0 ... 27], D0 is key bits pc1[28 ... 55].
constexpr uint8_t permutedChoice1[56] = {
    57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
    35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
    46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4,
};

// FIPS 46-3 permuted choice 2: round key bit n is bit permutedChoice2[n - 1] of C D (C is
// bits 1-28, D bits 29-56). Its first 24 bits come from C only, the last 24 from D only.
constexpr uint8_t permutedChoice2[48] = {
    14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
    41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32,
};

// FIPS 46-3 left shifts of C and D before each round.
constexpr int keyShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

constexpr bool s_box_rows_are_permutations() {
    for (const auto& box : sBoxes) {
        for (const auto& row : box) {
            unsigned seen = 0;
            for (const uint8_t value : row) {
                seen |= 1u << value;
            }
            if (seen != 0xFFFFu) {
                return false;
            }
        }
    }
    return true;
}
static_assert(s_box_rows_are_permutations(), "an S-box row is mistyped");

constexpr std::array<std::array<uint32_t, 64>, 8> make_sp_boxes() {
    std::array<std::array<uint32_t, 64>, 8> boxes{};
    for (unsigned box = 0; box < 8; ++box) {
        for (unsigned group = 0; group < 64; ++group) {
            const unsigned row = ((group >> 4) & 2) | (group & 1);
            const unsigned column = (group >> 1) & 0xF;
            // The four output bits of S-box (box + 1) are bits 4 box + 1 ... 4 box + 4 of P's
            // input.
            const uint32_t sOutput = static_cast<uint32_t>(sBoxes[box][row][column])
                                     << (28 - 4 * box);
            uint32_t permuted = 0;
            for (unsigned bit = 0; bit < 32; ++bit) {
                if ((sOutput >> (32 - permutationP[bit])) & 1) {
                    permuted |= 1u << (31 - bit);
                }
            }
            boxes[box][group] = std::rotl(permuted, 1);
        }
    }
    return boxes;
}

// The two words of a round key (see DesKeySchedule) as one number, first word on top.
// Round key bit n (1 ... 48) belongs to six-bit group (n - 1) / 6; odd groups go to the first
// word, even groups to the second, at bits 29-24, 21-16, 13-8, 5-0 in order.
constexpr uint64_t round_key_bit(unsigned n) {
    const unsigned group = (n - 1) / 6;
    const unsigned field = group / 2;
    const unsigned position = 24 - 8 * field + 5 - (n - 1) % 6;
    return (group % 2 == 0 ? uint64_t{1} << 32 : uint64_t{1}) << position;
}

// pc2Tables[g][v]: the round key bits chosen by PC-2 from the seven bits 7g+1 ... 7g+7 of
// C D when those bits have the value v (bit 7g+1 as the most significant bit of v).
constexpr std::array<std::array<uint64_t, 128>, 8> make_pc2_tables() {
    std::array<std::array<uint64_t, 128>, 8> tables{};
    for (unsigned piece = 0; piece < 8; ++piece) {
        for (unsigned value = 0; value < 128; ++value) {
            uint64_t bits = 0;
            for (unsigned n = 1; n <= 48; ++n) {
                const unsigned source = permutedChoice2[n - 1];
                const unsigned first = 7 * piece + 1;
                if (source >= first && source < first + 7 &&
                    ((value >> (first + 6 - source)) & 1)) {
                    bits |= round_key_bit(n);
                }
            }
            tables[piece][value] = bits;
        }
    }
    return tables;
}

constexpr auto pc2Tables = make_pc2_tables();

// Transposes the 8x8 bit matrix whose rows are the bytes of x, top byte first, and whose
// columns run from the most significant bit (three exchanges, as in Hacker's Delight 7-3).
constexpr uint64_t transpose_8x8(uint64_t x) {
    uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAu;
    x ^= t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCu;
    x ^= t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0u;
    x ^= t ^ (t << 28);
    return x;
}

struct KeyHalves {
    uint32_t c; // C0, bit 1 at bit 27
    uint32_t d; // D0, bit 1 at bit 27
};

// PC-1 of the key read little-endian (key byte 7 on top). PC-1 takes the key's bit columns,
// each from byte 8 down to byte 1: C = columns 1, 2, 3 and the top half of column 4, D =
// columns 7, 6, 5 and the bottom half of column 4. The transposition turns columns into bytes.
constexpr KeyHalves permuted_choice_1(uint64_t keyLittleEndian) {
    const uint64_t columns = transpose_8x8(keyLittleEndian);
    const auto column = [columns](int number) { // 1 ... 8
        return static_cast<uint32_t>(columns >> (64 - 8 * number)) & 0xFFu;
    };
    return {static_cast<uint32_t>(columns >> 36),
            column(7) << 20 | column(6) << 12 | column(5) << 4 | (column(4) & 0xFu)};
}

constexpr bool permuted_choice_1_matches_table() {
    for (unsigned bit = 1; bit <= 64; ++bit) {
        const unsigned byteIndex = (bit - 1) / 8;
        const uint64_t key = uint64_t{1} << (8 * byteIndex + 7 - (bit - 1) % 8);
        KeyHalves expected{0, 0};
        for (unsigned i = 0; i < 56; ++i) {
            if (permutedChoice1[i] == bit) {
                (i < 28 ? expected.c : expected.d) = 1u << (27 - i % 28);
            }
        }
        const KeyHalves actual = permuted_choice_1(key);
        if (actual.c != expected.c || actual.d != expected.d) {
            return false;
        }
    }
    return true;
}
static_assert(permuted_choice_1_matches_table());

constexpr bool initial_permutation_matches_table() {
    for (unsigned bit = 1; bit <= 64; ++bit) {
        const uint64_t block = uint64_t{1} << (64 - bit);
        uint64_t expected = 0;
        for (unsigned n = 1; n <= 64; ++n) {
            if (initialPermutation[n - 1] == bit) {
                expected = uint64_t{1} << (64 - n);
            }
        }
        uint32_t left = static_cast<uint32_t>(block >> 32);
        uint32_t right = static_cast<uint32_t>(block);
        detail::des_initial_permutation(left, right);
        if (left != std::rotl(static_cast<uint32_t>(expected >> 32), 1) ||
            right != std::rotl(static_cast<uint32_t>(expected), 1)) {
            return false;
        }
        detail::des_final_permutation(left, right);
        if ((static_cast<uint64_t>(left) << 32 | right) != block) {
            return false;
        }
    }
    return true;
}
static_assert(initial_permutation_matches_table());

constexpr uint32_t rotate_left_28(uint32_t value, int shift) {
    return ((value << shift) | (value >> (28 - shift))) & 0x0FFFFFFFu;
}

} // namespace

namespace detail {
constexpr std::array<std::array<uint32_t, 64>, 8> desSpBoxes = make_sp_boxes();
} // namespace detail

void des_set_key(DesKeySchedule* schedule, const uint8_t key[8]) {
    const uint64_t keyLittleEndian =
        static_cast<uint64_t>(detail::load_le32(key + 4)) << 32 | detail::load_le32(key);
    KeyHalves halves = permuted_choice_1(keyLittleEndian);
    for (int round = 0; round < 16; ++round) {
        halves.c = rotate_left_28(halves.c, keyShifts[round]);
        halves.d = rotate_left_28(halves.d, keyShifts[round]);
        const uint64_t roundKey =
            pc2Tables[0][halves.c >> 21] | pc2Tables[1][(halves.c >> 14) & 0x7F] |
            pc2Tables[2][(halves.c >> 7) & 0x7F] | pc2Tables[3][halves.c & 0x7F] |
            pc2Tables[4][halves.d >> 21] | pc2Tables[5][(halves.d >> 14) & 0x7F] |
            pc2Tables[6][(halves.d >> 7) & 0x7F] | pc2Tables[7][halves.d & 0x7F];
        schedule->roundKeys[2 * round] = static_cast<uint32_t>(roundKey >> 32);
        schedule->roundKeys[2 * round + 1] = static_cast<uint32_t>(roundKey);
    }
}

void des_encrypt_block(const DesKeySchedule* schedule, const uint8_t in[8], uint8_t out[8]) {
    uint32_t left;
    uint32_t right;
    detail::des_load_block(in, left, right);
    detail::des_rounds<false>(*schedule, left, right);
    detail::des_store_block(left, right, out);
}

void des_decrypt_block(const DesKeySchedule* schedule, const uint8_t in[8], uint8_t out[8]) {
    uint32_t left;
    uint32_t right;
    detail::des_load_block(in, left, right);
    detail::des_rounds<true>(*schedule, left, right);
    detail::des_store_block(left, right, out);
}

} // namespace vtkc
