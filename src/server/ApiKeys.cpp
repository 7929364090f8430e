/*
 * Makes API keys, hashes them and checks key names. A new key is 32 random bytes written as 64
 * hexadecimal digits, and the hash is SHA-256 over that text, not over the bytes behind it.
 */
#include "server/ApiKeys.h"

#include "server/MasterKey.h"

#include <cctype>
#include <openssl/evp.h>
#include <openssl/sha.h>

namespace velotrix::server {

namespace {

std::string lowerHex(const unsigned char* bytes, size_t length) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * length);
    for (size_t i = 0; i < length; ++i) {
        text += DIGITS[bytes[i] >> 4];
        text += DIGITS[bytes[i] & 0x0F];
    }
    return text;
}

} // namespace

std::string newApiKey() {
    std::vector<uint8_t> bytes = randomBytes(32);
    return lowerHex(bytes.data(), bytes.size());
}

std::string apiKeyHash(std::string_view key) {
    // Fetched once: every request hashes its key, and a fetch costs as much as the hash.
    static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    // The one-shot function computes the same digest, so a failed fetch or digest call doesn't
    // change the hash of a key.
    if (sha256 == nullptr ||
        EVP_Digest(key.data(), key.size(), digest, nullptr, sha256, nullptr) != 1) {
        SHA256(reinterpret_cast<const unsigned char*>(key.data()), key.size(), digest);
    }
    return lowerHex(digest, sizeof digest);
}

bool isApiKeyName(std::string_view name) {
    constexpr size_t MAX_NAME = 64;
    if (name.empty() || name.size() > MAX_NAME) {
        return false;
    }
    // The cast matters: isalnum is undefined for negative values, which a plain char above 0x7F
    // can have.
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') {
            return false;
        }
    }
    return true;
}

} // namespace velotrix::server
