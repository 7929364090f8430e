// MD5 (RFC 1321).
#include "md5.h"

#include "block_buffer.h"
#include "byte_order.h"
#include "wipe.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace vtkc {
namespace {

// RFC 1321 section 3.3.
constexpr uint32_t initialState[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};

// RFC 1321 section 3.4: T[i] = floor(2^32 * |sin(i)|), i = 1 ... 64 (radians).
constexpr uint32_t sineTable[64] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391,
};

// The auxiliary functions F, G, H, I of RFC 1321 section 3.4, each with the rotation amounts
// of its round and the order in which the round reads the sixteen message words.
struct RoundF {
    static constexpr int shifts[4] = {7, 12, 17, 22};
    static constexpr int word(int i) { return i; }
    static uint32_t apply(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); }
};
struct RoundG {
    static constexpr int shifts[4] = {5, 9, 14, 20};
    static constexpr int word(int i) { return (5 * i + 1) & 15; }
    // (x & z) | (y & ~z); the two terms share no bit, so their sum is the same value, and the
    // step's additions can take y & ~z in before x is known.
    static uint32_t apply(uint32_t x, uint32_t y, uint32_t z) { return (x & z) + (y & ~z); }
};
struct RoundH {
    static constexpr int shifts[4] = {4, 11, 16, 23};
    static constexpr int word(int i) { return (3 * i + 5) & 15; }
    static uint32_t apply(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
};
struct RoundI {
    static constexpr int shifts[4] = {6, 10, 15, 21};
    static constexpr int word(int i) { return (7 * i) & 15; }
    static uint32_t apply(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }
};

// Each step: a = b + ((a + F(b, c, d) + X[k] + T[i]) <<< s), the roles of a ... d rotating
// from step to step. The message words are read from the block as they are needed, so no
// copy of a (possibly secret) message stays behind on the stack.
template <typename Round>
inline void sixteen_steps(uint32_t v[4], const uint8_t* block, int roundIndex) {
    uint32_t a = v[0], b = v[1], c = v[2], d = v[3];
    const uint32_t* table = sineTable + 16 * roundIndex;
    const auto x = [block](int i) { return detail::load_le32(block + 4 * i); };
#if defined(__GNUC__)
#pragma GCC unroll 4
#endif
    for (int i = 0; i < 16; i += 4) {
        a = b +
            std::rotl(a + Round::apply(b, c, d) + (x(Round::word(i)) + table[i]), Round::shifts[0]);
        d = a + std::rotl(d + Round::apply(a, b, c) + (x(Round::word(i + 1)) + table[i + 1]),
                          Round::shifts[1]);
        c = d + std::rotl(c + Round::apply(d, a, b) + (x(Round::word(i + 2)) + table[i + 2]),
                          Round::shifts[2]);
        b = c + std::rotl(b + Round::apply(c, d, a) + (x(Round::word(i + 3)) + table[i + 3]),
                          Round::shifts[3]);
    }
    v[0] = a;
    v[1] = b;
    v[2] = c;
    v[3] = d;
}

void compress(uint32_t state[4], const uint8_t* blocks, size_t count) {
    for (size_t n = 0; n < count; ++n, blocks += 64) {
        uint32_t v[4] = {state[0], state[1], state[2], state[3]};
        sixteen_steps<RoundF>(v, blocks, 0);
        sixteen_steps<RoundG>(v, blocks, 1);
        sixteen_steps<RoundH>(v, blocks, 2);
        sixteen_steps<RoundI>(v, blocks, 3);
        for (int i = 0; i < 4; ++i) {
            state[i] += v[i];
        }
    }
}

} // namespace

void md5_init(Md5Context* context) {
    std::memcpy(context->state, initialState, sizeof initialState);
    context->totalBytes = 0;
    context->blockUsed = 0;
}

void md5_update(Md5Context* context, const uint8_t* data, size_t length) {
    detail::absorb(context, data, length, compress);
}

void md5_final(Md5Context* context, uint8_t digest[16]) {
    // RFC 1321 sections 3.1 and 3.2: a one bit, zeros, the length in bits (64 bits, low first).
    const uint64_t bitLength = context->totalBytes * 8;
    detail::pad_for_length(context, compress);
    detail::store_le64(context->block + 56, bitLength);
    compress(context->state, context->block, 1);
    for (int i = 0; i < 4; ++i) {
        detail::store_le32(digest + 4 * i, context->state[i]);
    }
    detail::wipe(context, sizeof *context);
}

void md5(const uint8_t* data, size_t length, uint8_t digest[16]) {
    Md5Context context;
    md5_init(&context);
    md5_update(&context, data, length);
    md5_final(&context, digest);
}

} // namespace vtkc
