/*
 * Wraps libcrypto in small functions over fixed-size arrays, so that expected values can be
 * computed in one expression. The block cipher functions go through runCipher and the plain hashes
 * through digest, while HMAC has its own call. Each call sets up its cipher state afresh and keeps
 * nothing. A libcrypto failure or an unexpected output length throws std::runtime_error, so a
 * wrong result is not passed on silently.
 */
#include "oracle.h"

#include <memory>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <stdexcept>

namespace vtest::oracle {
namespace {

// Lets unique_ptr release the context on each way out of runCipher, the throw included.
struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// One call of an ECB cipher over whole blocks, no padding.
template <std::size_t N>
std::array<uint8_t, N> runCipher(const EVP_CIPHER* cipher, const uint8_t* key, bool encrypt,
                                 const std::array<uint8_t, N>& in) {
    // N must be a multiple of the cipher's block size. The key is a bare pointer whose length the
    // cipher decides: both ciphers used here read 16 bytes.
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> ctx(EVP_CIPHER_CTX_new());
    std::array<uint8_t, N> out{};
    int written = 0;
    // Padding must be off before the update. When decrypting with padding on, libcrypto holds back
    // the last block and the written count would fall short of N. With it off, whole blocks come
    // out at once and no final call is needed.
    if (!ctx || EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key, nullptr, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
        EVP_CipherUpdate(ctx.get(), out.data(), &written, in.data(), static_cast<int>(N)) != 1 ||
        written != static_cast<int>(N)) {
        throw std::runtime_error("libcrypto cipher failed");
    }
    return out;
}

// Encrypt, decrypt, encrypt under one key K cancels to a single encryption: the middle decryption
// undoes the first step.
Key16 singleDesAsTdes(const Block& key) {
    return concat(key, key);
}

} // namespace

// Two-key EDE with equal halves is single DES; it keeps the oracle on the default provider.
Block desEncrypt(const Block& key, const Block& in) {
    const Key16 k = singleDesAsTdes(key);
    return runCipher(EVP_des_ede_ecb(), k.data(), true, in);
}

Block desDecrypt(const Block& key, const Block& in) {
    const Key16 k = singleDesAsTdes(key);
    return runCipher(EVP_des_ede_ecb(), k.data(), false, in);
}

Block tdesEncrypt(const Key16& key, const Block& in) {
    return runCipher(EVP_des_ede_ecb(), key.data(), true, in);
}

Block tdesDecrypt(const Key16& key, const Block& in) {
    return runCipher(EVP_des_ede_ecb(), key.data(), false, in);
}

// The blocks are not chained, so equal input halves give equal output halves.
Key16 tdesEncryptEcb(const Key16& key, const Key16& in) {
    return runCipher(EVP_des_ede_ecb(), key.data(), true, in);
}

Key16 tdesDecryptEcb(const Key16& key, const Key16& in) {
    return runCipher(EVP_des_ede_ecb(), key.data(), false, in);
}

Key16 aes128Encrypt(const Key16& key, const Key16& in) {
    return runCipher(EVP_aes_128_ecb(), key.data(), true, in);
}

namespace {
// N must be the digest's real length: EVP_Digest writes its output before the size can be
// compared.
template <std::size_t N>
std::array<uint8_t, N> digest(const EVP_MD* md, std::span<const uint8_t> data) {
    std::array<uint8_t, N> out{};
    unsigned int size = 0;
    if (EVP_Digest(data.data(), data.size(), out.data(), &size, md, nullptr) != 1 || size != N) {
        throw std::runtime_error("libcrypto digest failed");
    }
    return out;
}
} // namespace

Digest20 sha1(std::span<const uint8_t> data) {
    return digest<20>(EVP_sha1(), data);
}

Digest16 md5(std::span<const uint8_t> data) {
    return digest<16>(EVP_md5(), data);
}

// The key may have any length; HMAC itself hashes or pads it to the SHA-1 block size.
Digest20 hmacSha1(std::span<const uint8_t> key, std::span<const uint8_t> message) {
    Digest20 out{};
    unsigned int size = 0;
    if (HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), message.data(), message.size(),
             out.data(), &size) == nullptr ||
        size != out.size()) {
        throw std::runtime_error("libcrypto HMAC failed");
    }
    return out;
}

Block xorBlocks(const Block& a, const Block& b) {
    Block out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<uint8_t>(a[i] ^ b[i]);
    }
    return out;
}

Block firstHalf(const Key16& key) {
    Block half{};
    for (std::size_t i = 0; i < 8; ++i) {
        half[i] = key[i];
    }
    return half;
}

Block secondHalf(const Key16& key) {
    Block half{};
    for (std::size_t i = 0; i < 8; ++i) {
        half[i] = key[8 + i];
    }
    return half;
}

// The inverse of the two functions above: joining firstHalf(k) and secondHalf(k) gives k again.
Key16 concat(const Block& a, const Block& b) {
    Key16 key{};
    for (std::size_t i = 0; i < 8; ++i) {
        key[i] = a[i];
        key[8 + i] = b[i];
    }
    return key;
}

} // namespace vtest::oracle
