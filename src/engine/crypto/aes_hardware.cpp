// AES-128 with the AES instructions. Only these functions are compiled for them (target
// attributes), so the rest of the build needs no machine flags; aes.cpp calls them only when
// the processor has the instructions.
#include "aes.h"
#include "wipe.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#define VTKC_AES_TARGET __attribute__((target("aes,ssse3")))

namespace vtkc {
namespace {

// The next round key: w[i] = w[i-4] ^ SubWord(RotWord(w[i-1])) ^ Rcon for the first word and
// w[i] = w[i-4] ^ w[i-1] for the others. RotWord of the last word goes into every column, so
// that AESENCLAST (whose ShiftRows then moves nothing) gives SubWord(...) ^ Rcon in each.
VTKC_AES_TARGET inline __m128i next_round_key(__m128i key, int roundConstant) {
    const __m128i rotateLastWord = _mm_set1_epi32(0x0C0F0E0D);
    __m128i substituted = _mm_shuffle_epi8(key, rotateLastWord);
    substituted = _mm_aesenclast_si128(substituted, _mm_set1_epi32(roundConstant));
    key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
    key = _mm_xor_si128(key, _mm_slli_si128(key, 8));
    return _mm_xor_si128(key, substituted);
}

constexpr int roundConstants[10] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1B, 0x36};

} // namespace

VTKC_AES_TARGET void aes128_set_encrypt_key_hardware(Aes128KeySchedule* schedule,
                                                     const uint8_t key[16]) {
    schedule->hardware = true;
    auto* roundKeys = reinterpret_cast<__m128i*>(schedule->roundKeys);
    __m128i roundKey = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key));
    _mm_store_si128(roundKeys, roundKey);
    for (int round = 0; round < 10; ++round) {
        roundKey = next_round_key(roundKey, roundConstants[round]);
        _mm_store_si128(roundKeys + round + 1, roundKey);
    }
}

VTKC_AES_TARGET void aes128_encrypt_block_hardware(const Aes128KeySchedule* schedule,
                                                   const uint8_t in[16], uint8_t out[16]) {
    const auto* roundKeys = reinterpret_cast<const __m128i*>(schedule->roundKeys);
    __m128i state = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    state = _mm_xor_si128(state, _mm_load_si128(roundKeys));
    for (int round = 1; round < 10; ++round) {
        state = _mm_aesenc_si128(state, _mm_load_si128(roundKeys + round));
    }
    state = _mm_aesenclast_si128(state, _mm_load_si128(roundKeys + 10));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), state);
}

// Each round key is used as soon as it is made and never stored.
VTKC_AES_TARGET void aes128_encrypt_with_key_hardware(const uint8_t key[16], const uint8_t in[16],
                                                      uint8_t out[16]) {
    __m128i roundKey = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key));
    __m128i state = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), roundKey);
#if defined(__GNUC__)
#pragma GCC unroll 9
#endif
    for (int round = 0; round < 9; ++round) {
        roundKey = next_round_key(roundKey, roundConstants[round]);
        state = _mm_aesenc_si128(state, roundKey);
    }
    roundKey = next_round_key(roundKey, roundConstants[9]);
    state = _mm_aesenclast_si128(state, roundKey);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), state);
}

} // namespace vtkc

#else

// Without the instructions use_aes_instructions() is never true; these only keep the link whole.
namespace vtkc {
void aes128_set_encrypt_key_hardware(Aes128KeySchedule* schedule, const uint8_t key[16]) {
    aes128_set_encrypt_key_portable(schedule, key);
}
void aes128_encrypt_block_hardware(const Aes128KeySchedule* schedule, const uint8_t in[16],
                                   uint8_t out[16]) {
    aes128_encrypt_block_portable(schedule, in, out);
}
void aes128_encrypt_with_key_hardware(const uint8_t key[16], const uint8_t in[16],
                                      uint8_t out[16]) {
    Aes128KeySchedule schedule;
    aes128_set_encrypt_key_portable(&schedule, key);
    aes128_encrypt_block_portable(&schedule, in, out);
    detail::wipe(&schedule, sizeof schedule);
}
} // namespace vtkc

#endif
