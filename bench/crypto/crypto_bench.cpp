// Each primitive, ours against every libcrypto path: EVP with one context reused (the key set
// again on every iteration), EVP fetching the cipher each time, the low-level calls, a reused
// digest context; one block with its key set-up, and 4 KiB. AES also against its floor, the
// AES instructions alone inline in the loop. One-block iterations feed their output back into
// the next key and block so that no work can be hoisted out of the loop.
//
// Run pinned to one core, e.g.
//   taskset -c 0 crypto_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

// The low-level libcrypto calls are deprecated; they are measured only for comparison.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "crypto/aes.h"
#include "crypto/cpu_features.h"
#include "crypto/des.h"
#include "crypto/hmac_sha1.h"
#include "crypto/md5.h"
#include "crypto/sha1.h"
#include "crypto/tdes.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <openssl/aes.h>
#include <openssl/des.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/md5.h>
#include <openssl/params.h>
#include <openssl/provider.h>
#include <openssl/sha.h>

namespace {

// Fixed inputs; any values do.
uint8_t key[24] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xFE, 0xDC, 0xBA, 0x98,
                   0x76, 0x54, 0x32, 0x10, 0x0F, 0x1E, 0x2D, 0x3C, 0x4B, 0x5A, 0x69, 0x78};
// The 4 KiB ciphers work on this buffer in place, so each pass starts from the last one's output
// and the contents carry over between benchmarks. Its size is a multiple of both 8 and 16, so no
// cipher here needs padding; the literal 4096 in the byte counts has to follow it.
uint8_t bulk[4096] = {};
// Sixteen bytes are given and the other 48 start as zero. The block ciphers read the first 8 or
// 16, the digests and MACs all 64.
uint8_t block[64] = {0x4E, 0x6F, 0x77, 0x20, 0x69, 0x73, 0x20, 0x74,
                     0x68, 0x65, 0x20, 0x74, 0x69, 0x6D, 0x65, 0x20};

// Makes the next iteration's key and block depend on this iteration's output.
void feed_back(const uint8_t* out, size_t length) {
    // One changed byte is enough to make the next key set-up depend on this output: 0x01 XOR an
    // output byte of 0x4E gives 0x4F.
    key[0] ^= out[0];
    // The length must not exceed the 64 bytes of block. Bytes past it keep their value, so a
    // 20-byte digest replaces block[0] to block[19] and leaves the other 44.
    for (size_t i = 0; i < length; ++i) {
        block[i] = out[i];
    }
    // The barrier makes the compiler assume that all memory was read and written here, so the
    // stores above must really happen and the next iteration must load key and block again.
    benchmark::ClobberMemory();
}

// --- DES -------------------------------------------------------------------------------

void BM_Des_Ours(benchmark::State& state) {
    vtkc::DesKeySchedule schedule;
    uint8_t out[8];
    for (auto _ : state) {
        // Key set-up stands inside the loop on purpose: the figure is for one key and one block
        // together, as in the libcrypto one-block loops.
        vtkc::des_set_key(&schedule, key);
        vtkc::des_encrypt_block(&schedule, block, out);
        feed_back(out, 8);
    }
}
BENCHMARK(BM_Des_Ours);

// One EVP context for the cipher, initialised once; every iteration sets the key and
// enciphers one block (passCipher: the cipher is passed again on every key set-up).
void evp_one_block(benchmark::State& state, const char* name, int blockSize, bool passCipher) {
    // Fetched once before the loop, so that the search through the providers by name is not timed.
    // The result is null when no loaded provider offers the cipher.
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    // The null tests come first and short-circuit, so the context is set up only when both objects
    // exist. The cipher is bound here without a key; the loop supplies that.
    if (cipher == nullptr || context == nullptr ||
        EVP_EncryptInit_ex(context, cipher, nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(context, 0) != 1) {
        // Either pointer may be null here, which both free functions accept. Returning before the
        // loop leaves this benchmark marked as skipped while the others still run.
        state.SkipWithError("libcrypto has no such cipher (for DES-ECB: the legacy provider)");
        EVP_CIPHER_CTX_free(context);
        EVP_CIPHER_free(cipher);
        return;
    }
    // An update may write up to the input length plus a block less one byte: 16 + 15 = 31 for AES,
    // which fits.
    uint8_t out[32];
    int written = 0;
    for (auto _ : state) {
        // A null cipher keeps the one already bound and changes only the key; passing it again
        // makes the library go through the cipher set-up too. The IV is null because ECB has none.
        EVP_EncryptInit_ex(context, passCipher ? cipher : nullptr, nullptr, key, nullptr);
        EVP_EncryptUpdate(context, out, &written, block, blockSize);
        feed_back(out, static_cast<size_t>(blockSize));
    }
    EVP_CIPHER_CTX_free(context);
    EVP_CIPHER_free(cipher);
}

void BM_Des_LibcryptoEvp(benchmark::State& state) {
    evp_one_block(state, "DES-ECB", 8, false);
}
BENCHMARK(BM_Des_LibcryptoEvp);

// Set against the benchmark above, the difference is the price of handing over the cipher again.
// The object is the one fetched before the loop, so no lookup by name is included.
void BM_Des_LibcryptoEvpCipherEachTime(benchmark::State& state) {
    evp_one_block(state, "DES-ECB", 8, true);
}
BENCHMARK(BM_Des_LibcryptoEvpCipherEachTime);

void BM_Des_LibcryptoLowLevel(benchmark::State& state) {
    DES_key_schedule schedule;
    DES_cblock out;
    for (auto _ : state) {
        // The unchecked call does not test parity or weak keys. That suits a key changed by
        // feed_back, which can break DES's odd parity: 0x01 XOR 0x01 leaves 0x00.
        DES_set_key_unchecked(reinterpret_cast<const_DES_cblock*>(key), &schedule);
        DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(block), &out, &schedule, DES_ENCRYPT);
        feed_back(out, 8);
    }
}
BENCHMARK(BM_Des_LibcryptoLowLevel);

// 4 KiB in ECB under one key set once: ours, libcrypto's EVP (context reused) and low level.
void BM_Des4K_Ours(benchmark::State& state) {
    vtkc::DesKeySchedule schedule;
    // Set before the loop, so only the block cipher is timed. The key is whatever earlier
    // one-block runs have left in the shared array, which does not change the amount of work.
    vtkc::des_set_key(&schedule, key);
    for (auto _ : state) {
        // One pass makes 4096 / 8 = 512 calls, each overwriting its own 8 bytes. ECB blocks do not
        // depend on one another within a pass.
        for (size_t i = 0; i < sizeof bulk; i += 8) {
            vtkc::des_encrypt_block(&schedule, bulk + i, bulk + i);
        }
        // No feed_back is needed, as the next pass enciphers what this one wrote; the barrier only
        // keeps those stores from being dropped.
        benchmark::ClobberMemory();
    }
    // The library turns this total into a rate: 1000 iterations count as 4,096,000 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}
BENCHMARK(BM_Des4K_Ours);

void evp_bulk(benchmark::State& state, const char* name) {
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    // Unlike evp_one_block, the key goes in together with the cipher, and the loop never sets it
    // again.
    if (cipher == nullptr || context == nullptr ||
        EVP_EncryptInit_ex(context, cipher, nullptr, key, nullptr) != 1) {
        state.SkipWithError("libcrypto has no such cipher");
        EVP_CIPHER_CTX_free(context);
        EVP_CIPHER_free(cipher);
        return;
    }
    EVP_CIPHER_CTX_set_padding(context, 0);
    int written = 0;
    for (auto _ : state) {
        // A single call covers the whole buffer, where the per-block loops make hundreds. Input
        // and output are the same pointer, which EVP allows for work in place; the length is a
        // whole number of blocks, so nothing is held back and no final call is needed.
        EVP_EncryptUpdate(context, bulk, &written, bulk, sizeof bulk);
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(context);
    EVP_CIPHER_free(cipher);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}

void BM_Des4K_LibcryptoEvp(benchmark::State& state) {
    evp_bulk(state, "DES-ECB");
}
BENCHMARK(BM_Des4K_LibcryptoEvp);

void BM_Des4K_LibcryptoLowLevel(benchmark::State& state) {
    DES_key_schedule schedule;
    DES_set_key_unchecked(reinterpret_cast<const_DES_cblock*>(key), &schedule);
    for (auto _ : state) {
        // Every 8-byte block is a separate library call, so the call overhead is counted 512 times
        // per pass, just as in the loop over our own function.
        for (size_t i = 0; i < sizeof bulk; i += 8) {
            DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(bulk + i),
                            reinterpret_cast<DES_cblock*>(bulk + i), &schedule, DES_ENCRYPT);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}
BENCHMARK(BM_Des4K_LibcryptoLowLevel);

// --- Two-key triple DES ------------------------------------------------------------------

void BM_Tdes_Ours(benchmark::State& state) {
    vtkc::TdesKeySchedule schedule;
    uint8_t out[8];
    for (auto _ : state) {
        vtkc::tdes_set_key2(&schedule, key);
        vtkc::tdes_encrypt_block(&schedule, block, out);
        feed_back(out, 8);
    }
}
BENCHMARK(BM_Tdes_Ours);

void BM_Tdes_LibcryptoEvp(benchmark::State& state) {
    // This name is the two-key form, which takes 16 key bytes. The three-key cipher would read all
    // 24, and the comparison would no longer be like for like.
    evp_one_block(state, "DES-EDE-ECB", 8, false);
}
BENCHMARK(BM_Tdes_LibcryptoEvp);

void BM_Tdes_LibcryptoEvpCipherEachTime(benchmark::State& state) {
    evp_one_block(state, "DES-EDE-ECB", 8, true);
}
BENCHMARK(BM_Tdes_LibcryptoEvpCipherEachTime);

void BM_Tdes_LibcryptoLowLevel(benchmark::State& state) {
    DES_key_schedule first;
    DES_key_schedule second;
    DES_cblock out;
    for (auto _ : state) {
        // Both schedules are rebuilt on each iteration although feed_back alters only key[0],
        // which belongs to the first. Bytes 0 to 7 make the first key and bytes 8 to 15 the
        // second.
        DES_set_key_unchecked(reinterpret_cast<const_DES_cblock*>(key), &first);
        DES_set_key_unchecked(reinterpret_cast<const_DES_cblock*>(key + 8), &second);
        // Triple DES enciphers with the first key, deciphers with the second and enciphers with
        // the third; giving the first schedule again in third place is what makes it two-key.
        DES_ecb3_encrypt(reinterpret_cast<const_DES_cblock*>(block), &out, &first, &second, &first,
                         DES_ENCRYPT);
        feed_back(out, 8);
    }
}
BENCHMARK(BM_Tdes_LibcryptoLowLevel);

void BM_Tdes4K_Ours(benchmark::State& state) {
    vtkc::TdesKeySchedule schedule;
    vtkc::tdes_set_key2(&schedule, key);
    for (auto _ : state) {
        // Again 512 calls per pass, but each runs DES three times, so the rate should be read
        // against the other triple DES figures and not the single DES ones.
        for (size_t i = 0; i < sizeof bulk; i += 8) {
            vtkc::tdes_encrypt_block(&schedule, bulk + i, bulk + i);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}
BENCHMARK(BM_Tdes4K_Ours);

void BM_Tdes4K_LibcryptoEvp(benchmark::State& state) {
    evp_bulk(state, "DES-EDE-ECB");
}
BENCHMARK(BM_Tdes4K_LibcryptoEvp);

void BM_Tdes4K_LibcryptoLowLevel(benchmark::State& state) {
    DES_key_schedule first;
    DES_key_schedule second;
    DES_set_key_unchecked(reinterpret_cast<const_DES_cblock*>(key), &first);
    DES_set_key_unchecked(reinterpret_cast<const_DES_cblock*>(key + 8), &second);
    for (auto _ : state) {
        for (size_t i = 0; i < sizeof bulk; i += 8) {
            DES_ecb3_encrypt(reinterpret_cast<const_DES_cblock*>(bulk + i),
                             reinterpret_cast<DES_cblock*>(bulk + i), &first, &second, &first,
                             DES_ENCRYPT);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}
BENCHMARK(BM_Tdes4K_LibcryptoLowLevel);

// --- AES-128 -----------------------------------------------------------------------------

void BM_Aes_Ours(benchmark::State& state) {
    vtkc::Aes128KeySchedule schedule;
    uint8_t out[16];
    for (auto _ : state) {
        // AES-128 takes the first 16 of the 24 key bytes. Expansion is repeated for every block,
        // since feed_back has changed key[0].
        vtkc::aes128_set_encrypt_key(&schedule, key);
        vtkc::aes128_encrypt_block(&schedule, block, out);
        feed_back(out, 16);
    }
}
BENCHMARK(BM_Aes_Ours);

void BM_Aes_LibcryptoEvp(benchmark::State& state) {
    evp_one_block(state, "AES-128-ECB", 16, false);
}
BENCHMARK(BM_Aes_LibcryptoEvp);

void BM_Aes_LibcryptoEvpCipherEachTime(benchmark::State& state) {
    evp_one_block(state, "AES-128-ECB", 16, true);
}
BENCHMARK(BM_Aes_LibcryptoEvpCipherEachTime);

void BM_Aes_LibcryptoLowLevel(benchmark::State& state) {
    AES_KEY schedule;
    uint8_t out[16];
    for (auto _ : state) {
        // The length is in bits, so 128 means 16 bytes of key; passing 16 would be refused.
        AES_set_encrypt_key(key, 128, &schedule);
        AES_encrypt(block, out, &schedule);
        feed_back(out, 16);
    }
}
BENCHMARK(BM_Aes_LibcryptoLowLevel);

// Key expansion and the block in one pass, no schedule in memory (the engine's AES step).
void BM_Aes_OursWithKey(benchmark::State& state) {
    uint8_t out[16];
    for (auto _ : state) {
        // Same key, block and feedback as in BM_Aes_Ours, so the two times differ only by how the
        // round keys are made and used.
        vtkc::aes128_encrypt_with_key(key, block, out);
        feed_back(out, 16);
    }
}
BENCHMARK(BM_Aes_OursWithKey);

void BM_Aes_OursPortable(benchmark::State& state) {
    // Switched on before the key set-up, so that schedule and block go through the same choice of
    // code. The setting belongs to no object and outlives this function, so it must be cleared
    // after the loop; an early return in between would leave it on for later benchmarks.
    vtkc::force_portable_primitives(true);
    vtkc::Aes128KeySchedule schedule;
    uint8_t out[16];
    for (auto _ : state) {
        vtkc::aes128_set_encrypt_key(&schedule, key);
        vtkc::aes128_encrypt_block(&schedule, block, out);
        feed_back(out, 16);
    }
    vtkc::force_portable_primitives(false);
}
BENCHMARK(BM_Aes_OursPortable);

// The floor: the AES instructions alone, inline in the loop (the published key expansion
// with AESKEYGENASSIST, then the ten rounds), no call, no dispatch, no stored schedule.
__attribute__((target("aes"))) inline __m128i floor_expand(__m128i k, __m128i assist) {
    // The useful result of the assist instruction is its top 32-bit word: the key's last word
    // rotated, put through the S-box and XORed with the round constant. Selector 0xFF copies it to
    // all four places.
    assist = _mm_shuffle_epi32(assist, 0xFF);
    // Three shift-and-XOR steps build a running XOR of the four words. From a, b, c, d the first
    // gives a, a^b, b^c, c^d; the second a, b, a^c, b^d; the third a, a^b, a^b^c, a^b^c^d. Each
    // step must use the result of the one before.
    k = _mm_xor_si128(k, _mm_slli_si128(k, 4));
    k = _mm_xor_si128(k, _mm_slli_si128(k, 4));
    k = _mm_xor_si128(k, _mm_slli_si128(k, 4));
    // Every word of the next round key contains the assist word, so one XOR over all four finishes
    // it.
    return _mm_xor_si128(k, assist);
}
// A macro because the round constant must be an immediate operand fixed at compile time. It works
// on the caller's k and s and expands to two statements, so it must not be the body of an if
// without braces. The key advances first, then the round uses it.
#define FLOOR_ROUND(rc)                                                                            \
    k = floor_expand(k, _mm_aeskeygenassist_si128(k, rc));                                         \
    s = _mm_aesenc_si128(s, k)
// The attribute allows AES instructions in this function alone, without a compiler switch for
// everything else. floor_expand carries the same one so that it can be inlined here.
__attribute__((target("aes"))) void BM_Aes_FloorAesNi(benchmark::State& state) {
    // Compiling for AES says nothing about the machine it runs on; without this test a processor
    // lacking the instructions would stop the program with an illegal instruction.
    if (__builtin_cpu_supports("aes") == 0) {
        state.SkipWithError("no AES instructions");
        return;
    }
    for (auto _ : state) {
        // Unaligned loads, because key and block are plain byte arrays with no promise of 16-byte
        // alignment.
        __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key));
        // The cipher key itself is round key 0 and is XORed in before the first round.
        __m128i s = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block)), k);
        // The constants double at each round in the AES field: 0x01, 0x02 and so on up to 0x80,
        // whose double 0x100 is reduced by 0x11B to 0x1B. These are the nine full rounds.
        FLOOR_ROUND(0x01);
        FLOOR_ROUND(0x02);
        FLOOR_ROUND(0x04);
        FLOOR_ROUND(0x08);
        FLOOR_ROUND(0x10);
        FLOOR_ROUND(0x20);
        FLOOR_ROUND(0x40);
        FLOOR_ROUND(0x80);
        FLOOR_ROUND(0x1B);
        // The tenth round stands apart, as it leaves out the MixColumns step and so needs a
        // different instruction. Its constant 0x36 is 0x1B doubled.
        k = floor_expand(k, _mm_aeskeygenassist_si128(k, 0x36));
        s = _mm_aesenclast_si128(s, k);
        uint8_t out[16];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), s);
        feed_back(out, 16);
    }
}
BENCHMARK(BM_Aes_FloorAesNi);

// 4 KiB in ECB under one key set once.
void BM_Aes4K_Ours(benchmark::State& state) {
    vtkc::Aes128KeySchedule schedule;
    vtkc::aes128_set_encrypt_key(&schedule, key);
    for (auto _ : state) {
        // 4096 / 16 = 256 calls per pass, all under the schedule made before the loop.
        for (size_t i = 0; i < sizeof bulk; i += 16) {
            vtkc::aes128_encrypt_block(&schedule, bulk + i, bulk + i);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}
BENCHMARK(BM_Aes4K_Ours);

// 4 KiB chained (CBC), where each block waits for the one before, as in the engine's chains.
void BM_Aes4KCbc_Ours(benchmark::State& state) {
    vtkc::Aes128KeySchedule schedule;
    vtkc::aes128_set_encrypt_key(&schedule, key);
    for (auto _ : state) {
        // The chain starts from zero on every pass, so each iteration is a separate CBC message
        // over the buffer left by the one before.
        uint64_t chain[2] = {};
        for (size_t i = 0; i < sizeof bulk; i += 16) {
            // Copying through memcpy avoids reading bytes as 64-bit words, which alignment and
            // aliasing rules forbid. Two XORs then do the work of sixteen, and byte order does not
            // matter because the words are copied back the same way.
            uint64_t plain[2];
            std::memcpy(plain, bulk + i, 16);
            chain[0] ^= plain[0];
            chain[1] ^= plain[1];
            // Viewing the words as bytes is allowed in this direction. Enciphering in place leaves
            // the ciphertext in chain, where it is both this block's output and the value XORed
            // into the next.
            auto* bytes = reinterpret_cast<uint8_t*>(chain);
            vtkc::aes128_encrypt_block(&schedule, bytes, bytes);
            std::memcpy(bulk + i, chain, 16);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}
BENCHMARK(BM_Aes4KCbc_Ours);

void BM_Aes4KCbc_LibcryptoEvp(benchmark::State& state) {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    const uint8_t iv[16] = {};
    // The built-in cipher is resolved here, before timing starts. The IV is given only once, so
    // later passes carry on the chain from the last ciphertext block instead of starting again at
    // zero; the work per block is the same.
    EVP_EncryptInit_ex(context, EVP_aes_128_cbc(), nullptr, key, iv);
    EVP_CIPHER_CTX_set_padding(context, 0);
    int written = 0;
    for (auto _ : state) {
        EVP_EncryptUpdate(context, bulk, &written, bulk, sizeof bulk);
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(context);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}
BENCHMARK(BM_Aes4KCbc_LibcryptoEvp);

void BM_Aes4K_LibcryptoLowLevel(benchmark::State& state) {
    AES_KEY schedule;
    AES_set_encrypt_key(key, 128, &schedule);
    for (auto _ : state) {
        for (size_t i = 0; i < sizeof bulk; i += 16) {
            AES_encrypt(bulk + i, bulk + i, &schedule);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}
BENCHMARK(BM_Aes4K_LibcryptoLowLevel);

void BM_Aes4K_LibcryptoEvp(benchmark::State& state) {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(context, EVP_aes_128_ecb(), nullptr, key, nullptr);
    EVP_CIPHER_CTX_set_padding(context, 0);
    int written = 0;
    for (auto _ : state) {
        // All 256 blocks go in with one call and none depends on another, so the library is free
        // to work on several at a time. CBC encryption cannot do that.
        EVP_EncryptUpdate(context, bulk, &written, bulk, sizeof bulk);
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(context);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}
BENCHMARK(BM_Aes4K_LibcryptoEvp);

// --- SHA-1 of a 64-byte message (two compressions with the padding block) ----------------

void BM_Sha1_Ours(benchmark::State& state) {
    uint8_t digest[20];
    for (auto _ : state) {
        vtkc::sha1(block, 64, digest);
        // The digest does not use the key, so the dependency between iterations runs through the
        // first 20 bytes of block.
        feed_back(digest, 20);
    }
}
BENCHMARK(BM_Sha1_Ours);

void BM_Sha1_LibcryptoEvpDigest(benchmark::State& state) {
    EVP_MD* md = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    for (auto _ : state) {
        // The one-shot call sets up and releases a digest context of its own each time, so that
        // cost is part of the figure; the digest itself was fetched before the loop.
        EVP_Digest(block, 64, digest, &length, md, nullptr);
        feed_back(digest, 20);
    }
    EVP_MD_free(md);
}
BENCHMARK(BM_Sha1_LibcryptoEvpDigest);

// EVP_Digest with the built-in EVP_sha1(), fetched implicitly on every call.
void BM_Sha1_LibcryptoEvpDigestImplicitFetch(benchmark::State& state) {
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    for (auto _ : state) {
        // EVP_sha1() names the algorithm without a provider's implementation, so the library has
        // to find one inside the call. The gap to the benchmark above is the price of that search.
        EVP_Digest(block, 64, digest, &length, EVP_sha1(), nullptr);
        feed_back(digest, 20);
    }
}
BENCHMARK(BM_Sha1_LibcryptoEvpDigestImplicitFetch);

// One digest context reused: init, update, final.
void BM_Sha1_LibcryptoEvpContextReused(benchmark::State& state) {
    EVP_MD* md = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    for (auto _ : state) {
        // A finished context takes no more data until it is initialised again, so this call has to
        // open every iteration. It reuses the memory allocated before the loop.
        EVP_DigestInit_ex(context, md, nullptr);
        EVP_DigestUpdate(context, block, 64);
        EVP_DigestFinal_ex(context, digest, &length);
        feed_back(digest, 20);
    }
    EVP_MD_CTX_free(context);
    EVP_MD_free(md);
}
BENCHMARK(BM_Sha1_LibcryptoEvpContextReused);

void BM_Sha1_LibcryptoLowLevel(benchmark::State& state) {
    uint8_t digest[SHA_DIGEST_LENGTH];
    for (auto _ : state) {
        SHA1(block, 64, digest);
        feed_back(digest, 20);
    }
}
BENCHMARK(BM_Sha1_LibcryptoLowLevel);

void BM_Sha1_OursPortable(benchmark::State& state) {
    // Must be set back to false after the loop, as in BM_Aes_OursPortable, or the benchmarks that
    // follow would measure the portable code as well.
    vtkc::force_portable_primitives(true);
    uint8_t digest[20];
    for (auto _ : state) {
        vtkc::sha1(block, 64, digest);
        feed_back(digest, 20);
    }
    vtkc::force_portable_primitives(false);
}
BENCHMARK(BM_Sha1_OursPortable);

// --- Digests of 4 KiB, and MD5 and HMAC-SHA-1 of 64 bytes ----------------------------------

template <void (*Digest)(const uint8_t*, size_t, uint8_t*)>
void ours_digest(benchmark::State& state, const uint8_t* data, size_t length) {
    // Large enough for either digest used here: 20 bytes for SHA-1 and 16 for MD5. The function is
    // a template argument, so each instantiation calls a target known at compile time.
    uint8_t digest[20];
    for (auto _ : state) {
        Digest(data, length, digest);
        // Only 16 bytes, because MD5 writes no more and the last four would be uninitialised. When
        // the data is bulk, this does not change the message; the barrier in feed_back is then
        // what keeps the hash inside the loop.
        feed_back(digest, 16);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(length));
}

// Serves SHA-1 and MD5 alike, chosen by name. Fetch and context allocation stay outside the loop,
// so one iteration is init, update and final only.
void evp_reused(benchmark::State& state, const char* name, const uint8_t* data, size_t length) {
    EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned written = 0;
    for (auto _ : state) {
        EVP_DigestInit_ex(context, md, nullptr);
        EVP_DigestUpdate(context, data, length);
        EVP_DigestFinal_ex(context, digest, &written);
        feed_back(digest, 16);
    }
    EVP_MD_CTX_free(context);
    EVP_MD_free(md);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(length));
}

// Differs from evp_reused in having no context of its own: the gap between the two is what a fresh
// context costs per message, which shows at 64 bytes far more than it would at 4 KiB.
void evp_one_shot(benchmark::State& state, const char* name, const uint8_t* data, size_t length) {
    EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned written = 0;
    for (auto _ : state) {
        EVP_Digest(data, length, digest, &written, md, nullptr);
        feed_back(digest, 16);
    }
    EVP_MD_free(md);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(length));
}

void BM_Sha1_4K_Ours(benchmark::State& state) {
    ours_digest<vtkc::sha1>(state, bulk, sizeof bulk);
}
BENCHMARK(BM_Sha1_4K_Ours);
void BM_Sha1_4K_LibcryptoEvpContextReused(benchmark::State& state) {
    evp_reused(state, "SHA1", bulk, sizeof bulk);
}
BENCHMARK(BM_Sha1_4K_LibcryptoEvpContextReused);
void BM_Sha1_4K_LibcryptoLowLevel(benchmark::State& state) {
    uint8_t digest[SHA_DIGEST_LENGTH];
    for (auto _ : state) {
        SHA1(bulk, sizeof bulk, digest);
        feed_back(digest, 16);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}
BENCHMARK(BM_Sha1_4K_LibcryptoLowLevel);

void BM_Md5_Ours(benchmark::State& state) {
    ours_digest<vtkc::md5>(state, block, 64);
}
BENCHMARK(BM_Md5_Ours);
void BM_Md5_LibcryptoEvpDigest(benchmark::State& state) {
    evp_one_shot(state, "MD5", block, 64);
}
BENCHMARK(BM_Md5_LibcryptoEvpDigest);
void BM_Md5_LibcryptoEvpContextReused(benchmark::State& state) {
    evp_reused(state, "MD5", block, 64);
}
BENCHMARK(BM_Md5_LibcryptoEvpContextReused);
void BM_Md5_LibcryptoLowLevel(benchmark::State& state) {
    uint8_t digest[MD5_DIGEST_LENGTH];
    for (auto _ : state) {
        MD5(block, 64, digest);
        feed_back(digest, 16);
    }
}
BENCHMARK(BM_Md5_LibcryptoLowLevel);
void BM_Md5_4K_Ours(benchmark::State& state) {
    ours_digest<vtkc::md5>(state, bulk, sizeof bulk);
}
BENCHMARK(BM_Md5_4K_Ours);
void BM_Md5_4K_LibcryptoEvpContextReused(benchmark::State& state) {
    evp_reused(state, "MD5", bulk, sizeof bulk);
}
BENCHMARK(BM_Md5_4K_LibcryptoEvpContextReused);
void BM_Md5_4K_LibcryptoLowLevel(benchmark::State& state) {
    uint8_t digest[MD5_DIGEST_LENGTH];
    for (auto _ : state) {
        MD5(bulk, sizeof bulk, digest);
        feed_back(digest, 16);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}
BENCHMARK(BM_Md5_4K_LibcryptoLowLevel);

// HMAC-SHA-1 of 64 bytes under a 20-byte key, the key set on every iteration.
void BM_HmacSha1_Ours(benchmark::State& state) {
    uint8_t mac[20];
    for (auto _ : state) {
        // HMAC hashes a 64-byte inner pad before the message and an outer pad before the inner
        // digest. For 64 bytes that is 3 + 2 = 5 compressions, two of them for the pads alone. The
        // 20-byte key is shorter than a block, so it is zero-filled and not hashed first.
        vtkc::hmac_sha1(key, 20, block, 64, mac);
        feed_back(mac, 20);
    }
}
BENCHMARK(BM_HmacSha1_Ours);
void BM_HmacSha1_LibcryptoOneShot(benchmark::State& state) {
    uint8_t mac[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    for (auto _ : state) {
        HMAC(EVP_sha1(), key, 20, block, 64, mac, &length);
        feed_back(mac, 20);
    }
}
BENCHMARK(BM_HmacSha1_LibcryptoOneShot);
// One EVP_MAC context reused, the key set again on every iteration.
void BM_HmacSha1_LibcryptoEvpMacReused(benchmark::State& state) {
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    EVP_MAC_CTX* context = EVP_MAC_CTX_new(mac);
    // A writable array, because the parameter constructor takes a non-const pointer. It stores the
    // pointer, so the array must live as long as params is in use; size 0 tells it to measure the
    // string.
    char digestName[] = "SHA1";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", digestName, 0),
                                 OSSL_PARAM_construct_end()};
    uint8_t out[EVP_MAX_MD_SIZE];
    size_t length = 0;
    for (auto _ : state) {
        // Key and parameters are both passed again, so the time includes choosing the digest by
        // name as well as preparing the key.
        EVP_MAC_init(context, key, 20, params);
        EVP_MAC_update(context, block, 64);
        EVP_MAC_final(context, out, &length, sizeof out);
        feed_back(out, 20);
    }
    EVP_MAC_CTX_free(context);
    EVP_MAC_free(mac);
}
BENCHMARK(BM_HmacSha1_LibcryptoEvpMacReused);
void BM_HmacSha1_LibcryptoLowLevelReused(benchmark::State& state) {
    HMAC_CTX* context = HMAC_CTX_new();
    uint8_t mac[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    for (auto _ : state) {
        // Giving the key again makes the library work out both pads anew; a null key would reuse
        // the earlier one and no longer match the one-shot cases.
        HMAC_Init_ex(context, key, 20, EVP_sha1(), nullptr);
        HMAC_Update(context, block, 64);
        HMAC_Final(context, mac, &length);
        feed_back(mac, 20);
    }
    HMAC_CTX_free(context);
}
BENCHMARK(BM_HmacSha1_LibcryptoLowLevelReused);
void BM_HmacSha1_4K_Ours(benchmark::State& state) {
    uint8_t mac[20];
    for (auto _ : state) {
        // Here the message takes 4096 / 64 = 64 compressions out of 68, so the key's two hardly
        // count and the figure is close to plain SHA-1 speed.
        vtkc::hmac_sha1(key, 20, bulk, sizeof bulk, mac);
        feed_back(mac, 20);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}
BENCHMARK(BM_HmacSha1_4K_Ours);
void BM_HmacSha1_4K_LibcryptoLowLevelReused(benchmark::State& state) {
    HMAC_CTX* context = HMAC_CTX_new();
    uint8_t mac[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    for (auto _ : state) {
        HMAC_Init_ex(context, key, 20, EVP_sha1(), nullptr);
        HMAC_Update(context, bulk, sizeof bulk);
        HMAC_Final(context, mac, &length);
        feed_back(mac, 20);
    }
    HMAC_CTX_free(context);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}
BENCHMARK(BM_HmacSha1_4K_LibcryptoLowLevelReused);

// Under a key prepared once (the verifier's case).
void BM_HmacSha1_OursPreparedKey(benchmark::State& state) {
    vtkc::HmacSha1Key prepared;
    // Done before the loop, so key set-up is not timed. The message still changes on each pass,
    // through the digest bytes fed into block.
    vtkc::hmac_sha1_set_key(&prepared, key, 20);
    uint8_t mac[20];
    for (auto _ : state) {
        vtkc::hmac_sha1_with_key(&prepared, block, 64, mac);
        feed_back(mac, 20);
    }
}
BENCHMARK(BM_HmacSha1_OursPreparedKey);

} // namespace

// Written out instead of using the library's ready-made main, because the providers have to be in
// place before any benchmark fetches an algorithm.
int main(int argc, char** argv) {
    // Single DES lives in libcrypto's legacy provider; loading it means loading the default
    // provider explicitly as well.
    OSSL_PROVIDER* defaultProvider = OSSL_PROVIDER_load(nullptr, "default");
    // A null result is tolerated: the DES-ECB fetches then fail, those EVP benchmarks report
    // themselves as skipped, and the rest still run.
    OSSL_PROVIDER* legacyProvider = OSSL_PROVIDER_load(nullptr, "legacy");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Unloaded only after all benchmarks have run and released the ciphers they fetched, and in
    // the reverse order of loading.
    if (legacyProvider != nullptr) {
        OSSL_PROVIDER_unload(legacyProvider);
    }
    if (defaultProvider != nullptr) {
        OSSL_PROVIDER_unload(defaultProvider);
    }
    return 0;
}
