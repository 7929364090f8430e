// SHA-1 (FIPS 180-4), 20-byte digest.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vtkc {

struct Sha1Context {
    uint32_t state[5];
    uint64_t totalBytes;
    uint8_t block[64];
    size_t blockUsed;
};

void sha1_init(Sha1Context* context);
// data may be NULL when length is 0; any alignment.
void sha1_update(Sha1Context* context, const uint8_t* data, size_t length);
// Writes the digest and wipes the context.
void sha1_final(Sha1Context* context, uint8_t digest[20]);

// One-shot digest; data may be NULL when length is 0.
void sha1(const uint8_t* data, size_t length, uint8_t digest[20]);

} // namespace vtkc
