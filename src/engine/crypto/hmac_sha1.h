// HMAC-SHA-1 (RFC 2104) with this token family's key rule: a key longer than 20 bytes (not
// 64) is first replaced by its SHA-1 digest. For keys of at most 20 bytes, and so for every
// key the engine uses, the result is that of RFC 2104.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vtkc {

// key may be NULL when keyLength is 0, data when dataLength is 0.
void hmac_sha1(const uint8_t* key, size_t keyLength, const uint8_t* data, size_t dataLength,
               uint8_t mac[20]);

// A key reduced to the chaining states after its inner and outer padded blocks: what every
// message under that key shares, so that one MAC then costs the message's own compressions.
// Holds key material: wipe it after use.
struct HmacSha1Key {
    uint32_t inner[5];
    uint32_t outer[5];
};

void hmac_sha1_set_key(HmacSha1Key* prepared, const uint8_t* key, size_t keyLength);
void hmac_sha1_with_key(const HmacSha1Key* prepared, const uint8_t* data, size_t dataLength,
                        uint8_t mac[20]);

} // namespace vtkc
