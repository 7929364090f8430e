// The SHA-1 compression function with the SHA extensions (SHA1RNDS4 does four steps,
// SHA1NEXTE derives the next E, SHA1MSG1 / SHA1MSG2 compute the message schedule). Only this
// file is compiled for them (target attributes); sha1.cpp calls it only when the processor
// has them.
#include "sha1.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#include <utility>

#define VTKC_SHA_TARGET __attribute__((target("sha,ssse3,sse4.1")))

namespace vtkc {
namespace {

struct Lanes {
    __m128i abcd;
    __m128i e[2];       // the E value of the group being computed alternates between these
    __m128i message[4]; // four message words each, a ring over the twenty groups
};

// Group g (steps 4g ... 4g + 3). The schedule of the message group j >= 4 starts at group
// j - 3 (SHA1MSG1), takes group j - 2 in (XOR) and ends at group j - 1 (SHA1MSG2).
template <int G>
VTKC_SHA_TARGET inline void four_steps(Lanes& v) {
    __m128i& x = v.e[G % 2];
    __m128i& y = v.e[(G + 1) % 2];
    __m128i* m = v.message;
    if constexpr (G == 0) {
        x = _mm_add_epi32(x, m[0]);
    } else {
        x = _mm_sha1nexte_epu32(x, m[G % 4]);
    }
    y = v.abcd;
    if constexpr (G >= 3 && G <= 18) {
        m[(G + 1) % 4] = _mm_sha1msg2_epu32(m[(G + 1) % 4], m[G % 4]);
    }
    v.abcd = _mm_sha1rnds4_epu32(v.abcd, x, G / 5);
    if constexpr (G >= 1 && G <= 16) {
        m[(G + 3) % 4] = _mm_sha1msg1_epu32(m[(G + 3) % 4], m[G % 4]);
    }
    if constexpr (G >= 2 && G <= 17) {
        m[(G + 2) % 4] = _mm_xor_si128(m[(G + 2) % 4], m[G % 4]);
    }
}

template <int... G>
VTKC_SHA_TARGET inline void eighty_steps(Lanes& v, std::integer_sequence<int, G...>) {
    (four_steps<G>(v), ...);
}

} // namespace

VTKC_SHA_TARGET void sha1_compress_hardware(uint32_t state[5], const uint8_t* blocks,
                                            size_t count) {
    // The big-endian words of a block, the first in the top lane as SHA1RNDS4 wants it.
    const __m128i byteReverse = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
    __m128i abcd =
        _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
    __m128i e = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
    for (size_t block = 0; block < count; ++block, blocks += 64) {
        Lanes v{};
        v.abcd = abcd;
        v.e[0] = e;
        for (int i = 0; i < 4; ++i) {
            v.message[i] = _mm_shuffle_epi8(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)), byteReverse);
        }
        eighty_steps(v, std::make_integer_sequence<int, 20>{});
        // Group 19 left the A of step 76 in e[0]: its rotation is the final E.
        e = _mm_sha1nexte_epu32(v.e[0], e);
        abcd = _mm_add_epi32(v.abcd, abcd);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
    state[4] = static_cast<uint32_t>(_mm_extract_epi32(e, 3));
}

} // namespace vtkc

#else

namespace vtkc {
// Without the instructions use_sha_instructions() is never true; this only keeps the link whole.
void sha1_compress_hardware(uint32_t state[5], const uint8_t* blocks, size_t count) {
    sha1_compress_portable(state, blocks, count);
}
} // namespace vtkc

#endif
