// SHA-1 (FIPS 180-4), 20-byte digest: the SHA instructions where the processor has them, else
// portable code.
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

// Continues a digest from a chaining state after bytesSoFar bytes (a multiple of 64).
void sha1_resume(Sha1Context* context, const uint32_t state[5], uint64_t bytesSoFar);

// The compression function over count whole 64-byte blocks: the SHA instructions where the
// processor has them, else the portable code.
void sha1_compress(uint32_t state[5], const uint8_t* blocks, size_t count);

// The two paths, for the tests that check each one; the hardware one only where
// use_sha_instructions() is true.
void sha1_compress_portable(uint32_t state[5], const uint8_t* blocks, size_t count);
void sha1_compress_hardware(uint32_t state[5], const uint8_t* blocks, size_t count);

} // namespace vtkc
