// MD5 (RFC 1321), 16-byte digest.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vtkc {

struct Md5Context {
    uint32_t state[4];
    uint64_t totalBytes;
    uint8_t block[64];
    size_t blockUsed;
};

void md5_init(Md5Context* context);
// data may be NULL when length is 0; any alignment.
void md5_update(Md5Context* context, const uint8_t* data, size_t length);
// Writes the digest and wipes the context.
void md5_final(Md5Context* context, uint8_t digest[16]);

// One-shot digest; data may be NULL when length is 0.
void md5(const uint8_t* data, size_t length, uint8_t digest[16]);

} // namespace vtkc
