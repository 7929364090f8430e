// AES-128 (FIPS 197) block encryption: AES-NI where the processor has it, else portable code.
#pragma once

#include <cstdint>

namespace vtkc {

// The expanded key of FIPS 197 section 5.2. Portable layout: the words w[0 ... 43], each read
// big-endian (the first key byte is the top byte of w[0]). Hardware layout (hardware set):
// the same eleven round keys as bytes in FIPS order, as the AES instructions load them.
// Holds key material: wipe it after use.
struct Aes128KeySchedule {
    alignas(16) uint32_t roundKeys[44];
    bool hardware;
};

void aes128_set_encrypt_key(Aes128KeySchedule* schedule, const uint8_t key[16]);

// One 16-byte block; in and out may be the same buffer.
void aes128_encrypt_block(const Aes128KeySchedule* schedule, const uint8_t in[16], uint8_t out[16]);

// Key expansion and one block in one pass, without a schedule in memory; in and out may be
// the same buffer.
void aes128_encrypt_with_key(const uint8_t key[16], const uint8_t in[16], uint8_t out[16]);

// The two paths, for the tests that check each against the published vectors.
void aes128_set_encrypt_key_portable(Aes128KeySchedule* schedule, const uint8_t key[16]);
void aes128_encrypt_block_portable(const Aes128KeySchedule* schedule, const uint8_t in[16],
                                   uint8_t out[16]);
// Only where use_aes_instructions() is true.
void aes128_set_encrypt_key_hardware(Aes128KeySchedule* schedule, const uint8_t key[16]);
void aes128_encrypt_block_hardware(const Aes128KeySchedule* schedule, const uint8_t in[16],
                                   uint8_t out[16]);
void aes128_encrypt_with_key_hardware(const uint8_t key[16], const uint8_t in[16], uint8_t out[16]);

} // namespace vtkc
