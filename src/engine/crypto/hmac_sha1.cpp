// HMAC-SHA-1 (RFC 2104): SHA-1((K ^ opad) || SHA-1((K ^ ipad) || data)), K padded with zeros to
// the 64-byte block. Keys longer than 20 bytes are first replaced by their SHA-1 digest.
#include "hmac_sha1.h"

#include "byte_order.h"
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
constexpr uint32_t initialState[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};

void padded_key_state(const uint8_t paddedKey[blockSize], uint8_t pad, uint32_t state[5]) {
    uint8_t padded[blockSize];
    for (size_t i = 0; i < blockSize; ++i) {
        padded[i] = static_cast<uint8_t>(paddedKey[i] ^ pad);
    }
    std::memcpy(state, initialState, sizeof initialState);
    sha1_compress(state, padded, 1);
    detail::wipe(padded, sizeof padded);
}

// The last block of a message of 64 + length bytes whose first 64 are already compressed,
// when the rest fits one block (length <= 55): the rest, the one bit, zeros, the bit length.
void compress_final_block(uint32_t state[5], const uint8_t* rest, size_t length) {
    uint8_t block[blockSize] = {};
    if (length > 0) {
        std::memcpy(block, rest, length);
    }
    block[length] = 0x80;
    detail::store_be64(block + 56, (blockSize + length) * 8);
    sha1_compress(state, block, 1);
    detail::wipe(block, sizeof block);
}

void state_to_digest(const uint32_t state[5], uint8_t digest[20]) {
    for (int i = 0; i < 5; ++i) {
        detail::store_be32(digest + 4 * i, state[i]);
    }
}

} // namespace

void hmac_sha1_set_key(HmacSha1Key* prepared, const uint8_t* key, size_t keyLength) {
    uint8_t paddedKey[blockSize] = {};
    if (keyLength > longestRawKey) {
        sha1(key, keyLength, paddedKey);
    } else if (keyLength > 0) {
        std::memcpy(paddedKey, key, keyLength);
    }
    padded_key_state(paddedKey, innerPad, prepared->inner);
    padded_key_state(paddedKey, outerPad, prepared->outer);
    detail::wipe(paddedKey, sizeof paddedKey);
}

void hmac_sha1_with_key(const HmacSha1Key* prepared, const uint8_t* data, size_t dataLength,
                        uint8_t mac[20]) {
    uint32_t state[5];
    uint8_t inner[20];
    if (dataLength <= blockSize - 9) {
        std::memcpy(state, prepared->inner, sizeof state);
        compress_final_block(state, data, dataLength);
        state_to_digest(state, inner);
    } else {
        Sha1Context context;
        sha1_resume(&context, prepared->inner, blockSize);
        sha1_update(&context, data, dataLength);
        sha1_final(&context, inner);
    }
    std::memcpy(state, prepared->outer, sizeof state);
    compress_final_block(state, inner, sizeof inner);
    state_to_digest(state, mac);
    detail::wipe(state, sizeof state);
    detail::wipe(inner, sizeof inner);
}

void hmac_sha1(const uint8_t* key, size_t keyLength, const uint8_t* data, size_t dataLength,
               uint8_t mac[20]) {
    HmacSha1Key prepared;
    hmac_sha1_set_key(&prepared, key, keyLength);
    hmac_sha1_with_key(&prepared, data, dataLength, mac);
    detail::wipe(&prepared, sizeof prepared);
}

} // namespace vtkc
