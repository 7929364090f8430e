// SHA-1 (FIPS 180-4 section 6.1).
#include "sha1.h"

#include "block_buffer.h"
#include "byte_order.h"
#include "cpu_features.h"
#include "wipe.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace vtkc {
namespace {

// FIPS 180-4 section 5.3.1.
constexpr uint32_t initialState[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};

// The round functions and constants of FIPS 180-4 section 4.1.1 and 4.2.1, one per 20 steps.
struct Choose {
    static constexpr uint32_t constant = 0x5A827999;
    static uint32_t apply(uint32_t b, uint32_t c, uint32_t d) { return d ^ (b & (c ^ d)); }
};
struct ParityLow {
    static constexpr uint32_t constant = 0x6ED9EBA1;
    static uint32_t apply(uint32_t b, uint32_t c, uint32_t d) { return b ^ c ^ d; }
};
struct Majority {
    static constexpr uint32_t constant = 0x8F1BBCDC;
    static uint32_t apply(uint32_t b, uint32_t c, uint32_t d) { return (b & c) | (d & (b | c)); }
};
struct ParityHigh {
    static constexpr uint32_t constant = 0xCA62C1D6;
    static uint32_t apply(uint32_t b, uint32_t c, uint32_t d) { return b ^ c ^ d; }
};

// Message schedule word t kept in a ring of 16: words from 16 on are computed in place.
inline uint32_t schedule_word(uint32_t w[16], int t) {
    if (t >= 16) {
        w[t & 15] = std::rotl(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
    }
    return w[t & 15];
}

// One step with the working variables renamed instead of shifted: the caller rotates the
// roles of a ... e from step to step.
template <typename Function>
inline void step(uint32_t a, uint32_t& b, uint32_t c, uint32_t d, uint32_t& e, uint32_t word) {
    e += std::rotl(a, 5) + Function::apply(b, c, d) + Function::constant + word;
    b = std::rotl(b, 30);
}

template <typename Function>
inline void twenty_steps(uint32_t v[5], uint32_t w[16], int first) {
    uint32_t a = v[0], b = v[1], c = v[2], d = v[3], e = v[4];
#if defined(__GNUC__)
#pragma GCC unroll 4
#endif
    for (int t = first; t < first + 20; t += 5) {
        step<Function>(a, b, c, d, e, schedule_word(w, t));
        step<Function>(e, a, b, c, d, schedule_word(w, t + 1));
        step<Function>(d, e, a, b, c, schedule_word(w, t + 2));
        step<Function>(c, d, e, a, b, schedule_word(w, t + 3));
        step<Function>(b, c, d, e, a, schedule_word(w, t + 4));
    }
    v[0] = a;
    v[1] = b;
    v[2] = c;
    v[3] = d;
    v[4] = e;
}

void compress_one(uint32_t state[5], const uint8_t block[64]) {
    uint32_t w[16];
    for (int t = 0; t < 16; ++t) {
        w[t] = detail::load_be32(block + 4 * t);
    }
    uint32_t v[5] = {state[0], state[1], state[2], state[3], state[4]};
    twenty_steps<Choose>(v, w, 0);
    twenty_steps<ParityLow>(v, w, 20);
    twenty_steps<Majority>(v, w, 40);
    twenty_steps<ParityHigh>(v, w, 60);
    for (int i = 0; i < 5; ++i) {
        state[i] += v[i];
    }
    // Under HMAC the first block is the key XOR a pad, and the schedule derives from it. (The
    // working variables stay in registers; what they held is in the state, which final wipes.)
    detail::wipe(w, sizeof w);
}

} // namespace

void sha1_compress_portable(uint32_t state[5], const uint8_t* blocks, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        compress_one(state, blocks + 64 * i);
    }
}

void sha1_compress(uint32_t state[5], const uint8_t* blocks, size_t count) {
    if (use_sha_instructions()) {
        sha1_compress_hardware(state, blocks, count);
    } else {
        sha1_compress_portable(state, blocks, count);
    }
}

void sha1_resume(Sha1Context* context, const uint32_t state[5], uint64_t bytesSoFar) {
    std::memcpy(context->state, state, sizeof context->state);
    context->totalBytes = bytesSoFar;
    context->blockUsed = 0;
}

void sha1_init(Sha1Context* context) {
    std::memcpy(context->state, initialState, sizeof initialState);
    context->totalBytes = 0;
    context->blockUsed = 0;
}

void sha1_update(Sha1Context* context, const uint8_t* data, size_t length) {
    detail::absorb(context, data, length, sha1_compress);
}

void sha1_final(Sha1Context* context, uint8_t digest[20]) {
    // Padding of FIPS 180-4 section 5.1.1: a one bit, zeros, the length in bits (64 bits).
    const uint64_t bitLength = context->totalBytes * 8;
    detail::pad_for_length(context, sha1_compress);
    detail::store_be64(context->block + 56, bitLength);
    sha1_compress(context->state, context->block, 1);
    for (int i = 0; i < 5; ++i) {
        detail::store_be32(digest + 4 * i, context->state[i]);
    }
    detail::wipe(context, sizeof *context);
}

void sha1(const uint8_t* data, size_t length, uint8_t digest[20]) {
    Sha1Context context;
    sha1_init(&context);
    sha1_update(&context, data, length);
    sha1_final(&context, digest);
}

} // namespace vtkc
