// HMAC-SHA-1 (RFC 2104): SHA-1((K ^ opad) || SHA-1((K ^ ipad) || data)), K padded with zeros to
// the 64-byte block. Keys longer than 20 bytes are first replaced by their SHA-1 digest.
#include "hmac_sha1.h"

#include "sha1.h"
#include "wipe.h"

#include <cstdint>
#include <cstring>

namespace vtkc {
namespace {

constexpr size_t blockSize = 64;
constexpr size_t longestRawKey = 20;
constexpr uint8_t innerPad = 0x36;
constexpr uint8_t outerPad = 0x5C;

void xor_pad(uint8_t padded[blockSize], const uint8_t key[blockSize], uint8_t pad) {
    for (size_t i = 0; i < blockSize; ++i) {
        padded[i] = static_cast<uint8_t>(key[i] ^ pad);
    }
}

} // namespace

void hmac_sha1(const uint8_t* key, size_t keyLength, const uint8_t* data, size_t dataLength,
               uint8_t mac[20]) {
    uint8_t paddedKey[blockSize] = {};
    if (keyLength > longestRawKey) {
        sha1(key, keyLength, paddedKey);
    } else if (keyLength > 0) {
        std::memcpy(paddedKey, key, keyLength);
    }

    uint8_t padded[blockSize];
    uint8_t inner[20];
    Sha1Context context;
    xor_pad(padded, paddedKey, innerPad);
    sha1_init(&context);
    sha1_update(&context, padded, blockSize);
    sha1_update(&context, data, dataLength);
    sha1_final(&context, inner);

    xor_pad(padded, paddedKey, outerPad);
    sha1_init(&context);
    sha1_update(&context, padded, blockSize);
    sha1_update(&context, inner, sizeof inner);
    sha1_final(&context, mac);

    detail::wipe(paddedKey, sizeof paddedKey);
    detail::wipe(padded, sizeof padded);
    detail::wipe(inner, sizeof inner);
}

} // namespace vtkc
