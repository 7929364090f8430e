/*
 * Computes reference results with libcrypto, against which other implementations can be compared.
 * The functions hand libcrypto a buffer large enough for the longest output, let it report the
 * real length and trim to that. A refused call records a non-fatal test failure and returns an
 * empty vector, so the calling test runs on. DES has no cipher call of its own but passes through
 * the ECB function with a doubled key.
 */
#include "libcrypto_oracle.h"

#include <gtest/gtest.h>
#include <memory>
#include <openssl/hmac.h>

namespace vtkc::test {

Bytes oracle_ecb(const EVP_CIPHER* cipher, const Bytes& key, const Bytes& in, bool encrypt) {
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
        EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    Bytes out(in.size() + 32);
    int written = 0;
    int finalWritten = 0;
    // The chain stops at the first refusal, so a missing context is not passed on. With padding
    // off, the final call fails on a partial block: 20 bytes under a 16-byte block cipher end in
    // the failure branch.
    const bool ok = context != nullptr &&
                    EVP_CipherInit_ex(context.get(), cipher, nullptr, key.data(), nullptr,
                                      encrypt ? 1 : 0) == 1 &&
                    EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1 &&
                    EVP_CipherUpdate(context.get(), out.data(), &written, in.data(),
                                     static_cast<int>(in.size())) == 1 &&
                    EVP_CipherFinal_ex(context.get(), out.data() + written, &finalWritten) == 1;
    if (!ok) {
        ADD_FAILURE() << "libcrypto refused the cipher call";
        return {};
    }
    out.resize(static_cast<size_t>(written + finalWritten));
    return out;
}

Bytes oracle_des(const Bytes& key, const Bytes& in, bool encrypt) {
    Bytes doubled = key;
    // An 8-byte key K becomes the 16 bytes K followed by K, the key length that two-key triple DES
    // takes.
    doubled.insert(doubled.end(), key.begin(), key.end());
    return oracle_ecb(EVP_des_ede_ecb(), doubled, in, encrypt);
}

Bytes oracle_digest(const EVP_MD* md, const Bytes& data) {
    Bytes digest(EVP_MAX_MD_SIZE);
    unsigned length = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &length, md, nullptr) != 1) {
        ADD_FAILURE() << "libcrypto refused the digest";
        return {};
    }
    digest.resize(length);
    return digest;
}

Bytes oracle_hmac_sha1(const Bytes& key, const Bytes& data) {
    Bytes mac(EVP_MAX_MD_SIZE);
    unsigned length = 0;
    // libcrypto wants a non-null key pointer even for an empty key.
    static const uint8_t emptyKey[1] = {0};
    const uint8_t* keyBytes = key.empty() ? emptyKey : key.data();
    if (HMAC(EVP_sha1(), keyBytes, static_cast<int>(key.size()), data.data(), data.size(),
             mac.data(), &length) == nullptr) {
        ADD_FAILURE() << "libcrypto refused the HMAC";
        return {};
    }
    mac.resize(length);
    return mac;
}

} // namespace vtkc::test
