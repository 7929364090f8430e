// Block helpers of the token engine, built on the published primitives.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vtkc {

struct Aes128KeySchedule;
struct HmacSha1Key;

// out = 3DES-encrypt(key, in XOR mask) for each 8-byte block of a buffer of 8 or 16 bytes
// (ECB with a fixed mask). mask is 8 bytes or NULL (no mask). key is a two-key 16-byte key.
// in and out may be the same buffer. length is 8 or 16; for other lengths every whole 8-byte
// block is processed and a trailing partial block is left untouched.
void tdes_encrypt_masked(const uint8_t key[16], const uint8_t* in, uint8_t* out, size_t length,
                         const uint8_t* mask);
// out = 3DES-decrypt(key, in) XOR mask for each 8-byte block; same contract as above.
void tdes_decrypt_masked(const uint8_t key[16], const uint8_t* in, uint8_t* out, size_t length,
                         const uint8_t* mask);

// The AES chain step: AES-128 of (x || x) under key, the two halves of the cipher text XORed.
// in and out may be the same buffer.
void aes_call(const uint8_t key[16], const uint8_t in[8], uint8_t out[8]);
// The same step under a key expanded once for several steps.
void aes_call_scheduled(const Aes128KeySchedule* schedule, const uint8_t in[8], uint8_t out[8]);

// The OATH step: HMAC-SHA-1 over an 8-byte moving factor with a 20-byte key, then RFC 4226
// dynamic truncation. out = 00 00 00 00, the 31-bit value big-endian, 00 00.
void oath_call(const uint8_t key[20], const uint8_t movingFactor[8], uint8_t out[10]);
// The same step under a key whose pads were computed once for several steps.
void oath_call_with_key(const HmacSha1Key* key, const uint8_t movingFactor[8], uint8_t out[10]);

// True when every byte has an odd number of one bits (so true for length 0).
bool has_odd_parity(const uint8_t* bytes, size_t length);
// Flips bit 0 of every byte with an even number of one bits.
void set_odd_parity(uint8_t* bytes, size_t length);

// target[i] ^= other[i] for i < length; the buffers are the same buffer or do not overlap.
void xor_bytes(uint8_t* target, const uint8_t* other, size_t length);

// Zeroes a buffer in a way the optimiser may not drop; used for secrets before return.
void secure_wipe(void* buffer, size_t length);

} // namespace vtkc
