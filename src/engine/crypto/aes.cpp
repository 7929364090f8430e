// AES-128 encryption (FIPS 197), portable code with the usual four 1 KiB round tables, and the
// choice between it and the AES instructions. The S-box and the tables are computed at compile
// time from their definitions in FIPS 197.
#include "aes.h"

#include "byte_order.h"
#include "cpu_features.h"
#include "wipe.h"

#include <array>
#include <bit>
#include <cstdint>

namespace vtkc {
namespace {

// Multiplication by x in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1 (FIPS 197 section 4.2.1).
constexpr uint8_t times_x(uint8_t value) {
    return static_cast<uint8_t>((value << 1) ^ ((value & 0x80) != 0 ? 0x1B : 0));
}

constexpr uint8_t gf_multiply(uint8_t a, uint8_t b) {
    uint8_t product = 0;
    for (; b != 0; b = static_cast<uint8_t>(b >> 1)) {
        if ((b & 1) != 0) {
            product ^= a;
        }
        a = times_x(a);
    }
    return product;
}

// S-box (FIPS 197 section 5.1.1): multiplicative inverse (a^254; 0 maps to 0), then the affine
// map b ^ rotl(b, 1) ^ rotl(b, 2) ^ rotl(b, 3) ^ rotl(b, 4) ^ 0x63.
constexpr std::array<uint8_t, 256> make_s_box() {
    std::array<uint8_t, 256> box{};
    for (unsigned value = 0; value < 256; ++value) {
        const auto a = static_cast<uint8_t>(value);
        uint8_t inverse = 1;
        for (int bit = 7; bit >= 0; --bit) { // 254 = 0b11111110
            inverse = gf_multiply(inverse, inverse);
            if (bit != 0) {
                inverse = gf_multiply(inverse, a);
            }
        }
        box[value] = static_cast<uint8_t>(inverse ^ std::rotl(inverse, 1) ^ std::rotl(inverse, 2) ^
                                          std::rotl(inverse, 3) ^ std::rotl(inverse, 4) ^ 0x63);
    }
    return box;
}

constexpr std::array<uint8_t, 256> sBox = make_s_box();
static_assert(sBox[0x00] == 0x63 && sBox[0x53] == 0xED && sBox[0xFF] == 0x16,
              "S-box differs from FIPS 197 Figure 7");

// roundTables[k][b]: SubBytes, then MixColumns, of byte b standing in row k of a column; the
// column is a big-endian word (row 0 on top). roundTables[0][b] = {2 S(b), S(b), S(b), 3 S(b)}
// and each next table is the previous one rotated down by a row.
constexpr std::array<std::array<uint32_t, 256>, 4> make_round_tables() {
    std::array<std::array<uint32_t, 256>, 4> tables{};
    for (unsigned value = 0; value < 256; ++value) {
        const uint8_t s = sBox[value];
        const uint32_t column = static_cast<uint32_t>(times_x(s)) << 24 |
                                static_cast<uint32_t>(s) << 16 | static_cast<uint32_t>(s) << 8 |
                                static_cast<uint32_t>(times_x(s) ^ s);
        for (int row = 0; row < 4; ++row) {
            tables[static_cast<unsigned>(row)][value] = std::rotr(column, 8 * row);
        }
    }
    return tables;
}

constexpr auto roundTables = make_round_tables();

// Round constants x^(i-1) of the key expansion, in the top byte (FIPS 197 section 5.2).
constexpr uint32_t roundConstants[10] = {0x01000000, 0x02000000, 0x04000000, 0x08000000,
                                         0x10000000, 0x20000000, 0x40000000, 0x80000000,
                                         0x1B000000, 0x36000000};

inline uint32_t s_box_at(uint32_t word, int shift) {
    return static_cast<uint32_t>(sBox[(word >> shift) & 0xFF]) << shift;
}

// SubWord(RotWord(word)).
inline uint32_t sub_rot_word(uint32_t word) {
    return static_cast<uint32_t>(sBox[(word >> 16) & 0xFF]) << 24 |
           static_cast<uint32_t>(sBox[(word >> 8) & 0xFF]) << 16 |
           static_cast<uint32_t>(sBox[word & 0xFF]) << 8 | static_cast<uint32_t>(sBox[word >> 24]);
}

// One column of SubBytes, ShiftRows and MixColumns: the column's rows are taken from a, b, c
// and d, which are the state columns c, c+1, c+2, c+3 (mod 4).
inline uint32_t round_column(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return roundTables[0][a >> 24] ^ roundTables[1][(b >> 16) & 0xFF] ^
           roundTables[2][(c >> 8) & 0xFF] ^ roundTables[3][d & 0xFF];
}

// The last round has no MixColumns.
inline uint32_t final_column(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return s_box_at(a, 24) | s_box_at(b, 16) | s_box_at(c, 8) | s_box_at(d, 0);
}

} // namespace

void aes128_set_encrypt_key_portable(Aes128KeySchedule* schedule, const uint8_t key[16]) {
    schedule->hardware = false;
    uint32_t* w = schedule->roundKeys;
    for (int i = 0; i < 4; ++i) {
        w[i] = detail::load_be32(key + 4 * i);
    }
    for (int round = 0; round < 10; ++round, w += 4) {
        w[4] = w[0] ^ sub_rot_word(w[3]) ^ roundConstants[round];
        w[5] = w[1] ^ w[4];
        w[6] = w[2] ^ w[5];
        w[7] = w[3] ^ w[6];
    }
}

void aes128_encrypt_block_portable(const Aes128KeySchedule* schedule, const uint8_t in[16],
                                   uint8_t out[16]) {
    const uint32_t* w = schedule->roundKeys;
    uint32_t s0 = detail::load_be32(in) ^ w[0];
    uint32_t s1 = detail::load_be32(in + 4) ^ w[1];
    uint32_t s2 = detail::load_be32(in + 8) ^ w[2];
    uint32_t s3 = detail::load_be32(in + 12) ^ w[3];
    for (int round = 1; round < 10; ++round) {
        w += 4;
        const uint32_t t0 = round_column(s0, s1, s2, s3) ^ w[0];
        const uint32_t t1 = round_column(s1, s2, s3, s0) ^ w[1];
        const uint32_t t2 = round_column(s2, s3, s0, s1) ^ w[2];
        const uint32_t t3 = round_column(s3, s0, s1, s2) ^ w[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    w += 4;
    detail::store_be32(out, final_column(s0, s1, s2, s3) ^ w[0]);
    detail::store_be32(out + 4, final_column(s1, s2, s3, s0) ^ w[1]);
    detail::store_be32(out + 8, final_column(s2, s3, s0, s1) ^ w[2]);
    detail::store_be32(out + 12, final_column(s3, s0, s1, s2) ^ w[3]);
}

void aes128_set_encrypt_key(Aes128KeySchedule* schedule, const uint8_t key[16]) {
    if (use_aes_instructions()) {
        aes128_set_encrypt_key_hardware(schedule, key);
    } else {
        aes128_set_encrypt_key_portable(schedule, key);
    }
}

// The layout of the schedule decides, so a schedule stays usable whichever path is forced later.
void aes128_encrypt_block(const Aes128KeySchedule* schedule, const uint8_t in[16],
                          uint8_t out[16]) {
    if (schedule->hardware) {
        aes128_encrypt_block_hardware(schedule, in, out);
    } else {
        aes128_encrypt_block_portable(schedule, in, out);
    }
}

void aes128_encrypt_with_key(const uint8_t key[16], const uint8_t in[16], uint8_t out[16]) {
    if (use_aes_instructions()) {
        aes128_encrypt_with_key_hardware(key, in, out);
        return;
    }
    Aes128KeySchedule schedule;
    aes128_set_encrypt_key_portable(&schedule, key);
    aes128_encrypt_block_portable(&schedule, in, out);
    detail::wipe(&schedule, sizeof schedule);
}

} // namespace vtkc
