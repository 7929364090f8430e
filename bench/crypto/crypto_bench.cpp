// One block of each primitive with its key set-up, ours against libcrypto. The libcrypto
// figure that counts is the EVP one (one cipher context reused, the key set again on every
// iteration); the low-level calls are shown for comparison. Every iteration feeds its output
// back into the next key and block so that no work can be hoisted out of the loop.
//
// Run pinned to one core, e.g.
//   taskset -c 0 crypto_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

// The low-level libcrypto calls are deprecated; they are measured only for comparison.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "crypto/aes.h"
#include "crypto/des.h"
#include "crypto/sha1.h"
#include "crypto/tdes.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <openssl/aes.h>
#include <openssl/des.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/sha.h>

namespace {

// Fixed inputs; any values do.
uint8_t key[24] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xFE, 0xDC, 0xBA, 0x98,
                   0x76, 0x54, 0x32, 0x10, 0x0F, 0x1E, 0x2D, 0x3C, 0x4B, 0x5A, 0x69, 0x78};
uint8_t block[64] = {0x4E, 0x6F, 0x77, 0x20, 0x69, 0x73, 0x20, 0x74,
                     0x68, 0x65, 0x20, 0x74, 0x69, 0x6D, 0x65, 0x20};

// Makes the next iteration's key and block depend on this iteration's output.
void feed_back(const uint8_t* out, size_t length) {
    key[0] ^= out[0];
    for (size_t i = 0; i < length; ++i) {
        block[i] = out[i];
    }
    benchmark::ClobberMemory();
}

// --- DES -------------------------------------------------------------------------------

void BM_Des_Ours(benchmark::State& state) {
    vtkc::DesKeySchedule schedule;
    uint8_t out[8];
    for (auto _ : state) {
        vtkc::des_set_key(&schedule, key);
        vtkc::des_encrypt_block(&schedule, block, out);
        feed_back(out, 8);
    }
}
BENCHMARK(BM_Des_Ours);

// One EVP context for the cipher, initialised once; every iteration sets the key and
// enciphers one block (passCipher: the cipher is passed again on every key set-up).
void evp_one_block(benchmark::State& state, const char* name, int blockSize, bool passCipher) {
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (cipher == nullptr || context == nullptr ||
        EVP_EncryptInit_ex(context, cipher, nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(context, 0) != 1) {
        state.SkipWithError("libcrypto has no such cipher (for DES-ECB: the legacy provider)");
        EVP_CIPHER_CTX_free(context);
        EVP_CIPHER_free(cipher);
        return;
    }
    uint8_t out[32];
    int written = 0;
    for (auto _ : state) {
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

void BM_Des_LibcryptoEvpCipherEachTime(benchmark::State& state) {
    evp_one_block(state, "DES-ECB", 8, true);
}
BENCHMARK(BM_Des_LibcryptoEvpCipherEachTime);

void BM_Des_LibcryptoLowLevel(benchmark::State& state) {
    DES_key_schedule schedule;
    DES_cblock out;
    for (auto _ : state) {
        DES_set_key_unchecked(reinterpret_cast<const_DES_cblock*>(key), &schedule);
        DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(block), &out, &schedule, DES_ENCRYPT);
        feed_back(out, 8);
    }
}
BENCHMARK(BM_Des_LibcryptoLowLevel);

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
        DES_set_key_unchecked(reinterpret_cast<const_DES_cblock*>(key), &first);
        DES_set_key_unchecked(reinterpret_cast<const_DES_cblock*>(key + 8), &second);
        DES_ecb3_encrypt(reinterpret_cast<const_DES_cblock*>(block), &out, &first, &second, &first,
                         DES_ENCRYPT);
        feed_back(out, 8);
    }
}
BENCHMARK(BM_Tdes_LibcryptoLowLevel);

// --- AES-128 -----------------------------------------------------------------------------

void BM_Aes_Ours(benchmark::State& state) {
    vtkc::Aes128KeySchedule schedule;
    uint8_t out[16];
    for (auto _ : state) {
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
        AES_set_encrypt_key(key, 128, &schedule);
        AES_encrypt(block, out, &schedule);
        feed_back(out, 16);
    }
}
BENCHMARK(BM_Aes_LibcryptoLowLevel);

// --- SHA-1 of a 64-byte message (two compressions with the padding block) ----------------

void BM_Sha1_Ours(benchmark::State& state) {
    uint8_t digest[20];
    for (auto _ : state) {
        vtkc::sha1(block, 64, digest);
        feed_back(digest, 20);
    }
}
BENCHMARK(BM_Sha1_Ours);

void BM_Sha1_LibcryptoEvpDigest(benchmark::State& state) {
    EVP_MD* md = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    for (auto _ : state) {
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

} // namespace

int main(int argc, char** argv) {
    // Single DES lives in libcrypto's legacy provider; loading it means loading the default
    // provider explicitly as well.
    OSSL_PROVIDER* defaultProvider = OSSL_PROVIDER_load(nullptr, "default");
    OSSL_PROVIDER* legacyProvider = OSSL_PROVIDER_load(nullptr, "legacy");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (legacyProvider != nullptr) {
        OSSL_PROVIDER_unload(legacyProvider);
    }
    if (defaultProvider != nullptr) {
        OSSL_PROVIDER_unload(defaultProvider);
    }
    return 0;
}
