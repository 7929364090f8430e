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

} // namespace vtkc
