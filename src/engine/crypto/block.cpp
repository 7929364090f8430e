// The engine's block helpers. Each one expands its key into a schedule on the stack and
// wipes it, and every other copy of key or plain text, before returning.
#include "block.h"

#include "aes.h"
#include "byte_order.h"
#include "hmac_sha1.h"
#include "tdes.h"
#include "wipe.h"

#include <cstdint>
#include <cstring>

namespace vtkc {

void tdes_encrypt_masked(const uint8_t key[16], const uint8_t* in, uint8_t* out, size_t length,
                         const uint8_t* mask) {
    TdesKeySchedule schedule;
    tdes_set_key2(&schedule, key);
    // Working on a copy leaves in unmasked and allows out to be the same buffer.
    uint8_t block[8];
    for (size_t offset = 0; offset + 8 <= length; offset += 8) {
        std::memcpy(block, in + offset, 8);
        if (mask != nullptr) {
            xor_bytes(block, mask, 8);
        }
        tdes_encrypt_block(&schedule, block, out + offset);
    }
    // Both hold secrets, the expanded key and the last masked input block; a new early return
    // would have to wipe them too.
    secure_wipe(&schedule, sizeof schedule);
    secure_wipe(block, sizeof block);
}

void tdes_decrypt_masked(const uint8_t key[16], const uint8_t* in, uint8_t* out, size_t length,
                         const uint8_t* mask) {
    TdesKeySchedule schedule;
    tdes_set_key2(&schedule, key);
    uint8_t block[8];
    for (size_t offset = 0; offset + 8 <= length; offset += 8) {
        tdes_decrypt_block(&schedule, in + offset, block);
        // The mask comes off after decryption, the reverse of tdes_encrypt_masked, so the same key
        // and mask restore the original: (x ^ m) ^ m = x.
        if (mask != nullptr) {
            xor_bytes(block, mask, 8);
        }
        std::memcpy(out + offset, block, 8);
    }
    secure_wipe(&schedule, sizeof schedule);
    secure_wipe(block, sizeof block);
}

namespace {

// X || X in, the two halves of the cipher text folded out.
void fold_halves(const uint8_t block[16], uint8_t out[8]) {
    for (size_t i = 0; i < 8; ++i) {
        out[i] = static_cast<uint8_t>(block[i] ^ block[i + 8]);
    }
}

void truncate_dynamically(const uint8_t mac[20], uint8_t out[10]) {
    // RFC 4226 section 5.3.
    const unsigned offset = mac[19] & 0x0Fu;
    // offset is 0 to 15, so the four bytes read end at mac[18] at the latest. Clearing the top bit
    // turns FF 00 00 01 into 7F000001.
    const uint32_t value = detail::load_be32(mac + offset) & 0x7FFFFFFFu;
    std::memset(out, 0, 10);
    detail::store_be32(out + 4, value);
}

} // namespace

void aes_call(const uint8_t key[16], const uint8_t in[8], uint8_t out[8]) {
    uint8_t block[16];
    // in is copied twice before out is written, which is what lets a caller chain steps within one
    // buffer.
    std::memcpy(block, in, 8);
    std::memcpy(block + 8, in, 8);
    aes128_encrypt_with_key(key, block, block);
    fold_halves(block, out);
    secure_wipe(block, sizeof block);
}

void aes_call_scheduled(const Aes128KeySchedule* schedule, const uint8_t in[8], uint8_t out[8]) {
    uint8_t block[16];
    std::memcpy(block, in, 8);
    std::memcpy(block + 8, in, 8);
    aes128_encrypt_block(schedule, block, block);
    fold_halves(block, out);
    // The schedule stays intact for the caller's next step; wiping it is left to its owner.
    secure_wipe(block, sizeof block);
}

void oath_call(const uint8_t key[20], const uint8_t movingFactor[8], uint8_t out[10]) {
    uint8_t mac[20];
    hmac_sha1(key, 20, movingFactor, 8, mac);
    truncate_dynamically(mac, out);
    // out carries only 31 bits of the MAC; the full 20 bytes should not stay on the stack.
    secure_wipe(mac, sizeof mac);
}

void oath_call_with_key(const HmacSha1Key* key, const uint8_t movingFactor[8], uint8_t out[10]) {
    uint8_t mac[20];
    hmac_sha1_with_key(key, movingFactor, 8, mac);
    truncate_dynamically(mac, out);
    secure_wipe(mac, sizeof mac);
}

bool has_odd_parity(const uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        uint8_t folded = bytes[i];
        // Each shift folds the upper half onto the lower until bit 0 is the XOR of all eight bits:
        // 0x07 goes 07, 06, 05, and its low bit 1 means odd.
        folded = static_cast<uint8_t>(folded ^ (folded >> 4));
        folded = static_cast<uint8_t>(folded ^ (folded >> 2));
        folded = static_cast<uint8_t>(folded ^ (folded >> 1));
        if ((folded & 1) == 0) {
            return false;
        }
    }
    return true;
}

void set_odd_parity(uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (!has_odd_parity(bytes + i, 1)) {
            // 0x06 has two one bits and becomes 0x07. In a DES key bit 0 of each byte is the
            // parity bit, so the cipher result is unchanged.
            bytes[i] ^= 0x01;
        }
    }
}

void xor_bytes(uint8_t* target, const uint8_t* other, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        target[i] ^= other[i];
    }
}

void secure_wipe(void* buffer, size_t length) {
    detail::wipe(buffer, length);
}

} // namespace vtkc
