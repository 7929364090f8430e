// AES-128 encryption: FIPS 197 examples and libcrypto on random keys and blocks.
#include "crypto/aes.h"

#include "libcrypto_oracle.h"
#include "primitive_paths.h"
#include "test_bytes.h"

#include <gtest/gtest.h>

namespace vtkc::test {
namespace {

// Checks AES-128 block encryption against published vectors, against the published words of an
// expanded key, and against libcrypto on random input. The tests run on the OnAesPath fixture, and
// a freshly set schedule must report the same hardware value as the fixture. The vector and random
// tests encrypt each block twice, once through a stored schedule and once straight from the key
// bytes, and both results must match. A schedule has to be filled by aes128_set_encrypt_key before
// it is used. Its word layout depends on its hardware flag, which schedule_word hides from the key
// expansion test.
struct AesCase {
    const char* source;
    const char* key;
    const char* plain;
    const char* cipher;
};

const AesCase aesCases[] = {
    {"FIPS 197 Appendix B", "2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
     "3925841d02dc09fbdc118597196a0b32"},
    {"FIPS 197 Appendix C.1", "000102030405060708090a0b0c0d0e0f",
     "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
};

class Aes128 : public OnAesPath {};
VTKC_ON_BOTH_PATHS(Aes128);

TEST_P(Aes128, EncryptsTheFips197ExamplesWithAndWithoutAStoredSchedule) {
    for (const AesCase& c : aesCases) {
        SCOPED_TRACE(c.source);
        const Bytes key = from_hex(c.key);
        const Bytes plain = from_hex(c.plain);
        Aes128KeySchedule schedule;
        aes128_set_encrypt_key(&schedule, key.data());
        EXPECT_EQ(schedule.hardware, hardware());
        Bytes out(16);
        aes128_encrypt_block(&schedule, plain.data(), out.data());
        EXPECT_EQ(to_hex(out), c.cipher);
        Bytes once(16);
        aes128_encrypt_with_key(key.data(), plain.data(), once.data());
        EXPECT_EQ(to_hex(once), c.cipher);
    }
}

// The FIPS word of the schedule in either layout.
uint32_t schedule_word(const Aes128KeySchedule& schedule, int i) {
    if (!schedule.hardware) {
        return schedule.roundKeys[i];
    }
    // With the hardware flag set, the round keys lie in memory as bytes in FIPS order, so word i
    // starts at byte 4 * i and is put together with its first byte on top. Bytes a0 fa fe 17 at
    // offset 16 give w(4) = 0xa0fafe17; read directly as a uint32_t on a little-endian machine
    // they would give 0x17fefaa0.
    const auto* bytes = reinterpret_cast<const uint8_t*>(schedule.roundKeys) + 4 * i;
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 |
           uint32_t{bytes[3]};
}

// FIPS 197 Appendix A.1: the expanded words w[4], w[5] and w[40] ... w[43] of the key
// 2b7e1516 28aed2a6 abf71588 09cf4f3c (the schedule holds w[0 ... 43]).
TEST_P(Aes128, ExpandsTheKeyOfAppendixA1) {
    const Bytes key = from_hex("2b7e151628aed2a6abf7158809cf4f3c");
    Aes128KeySchedule schedule;
    aes128_set_encrypt_key(&schedule, key.data());
    const auto w = [&](int i) { return schedule_word(schedule, i); };
    EXPECT_EQ(w(4), 0xa0fafe17u);
    EXPECT_EQ(w(5), 0x88542cb1u);
    EXPECT_EQ(w(40), 0xd014f9a8u);
    EXPECT_EQ(w(41), 0xc9ee2589u);
    EXPECT_EQ(w(42), 0xe13f0cc8u);
    EXPECT_EQ(w(43), 0xb6630ca6u);
}

TEST_P(Aes128, AgreesWithLibcrypto) {
    RandomBytes random(0xAE5);
    for (int i = 0; i < 3000; ++i) {
        const Bytes key = random.bytes(16);
        const Bytes plain = random.bytes(16);
        Bytes buffer = random.bytes(40);
        // The largest offset is 15, so the 16-byte block ends at byte 31 at the latest, inside the
        // 40-byte buffer.
        uint8_t* unaligned = buffer.data() + random.between(1, 15);
        std::copy(plain.begin(), plain.end(), unaligned);
        Aes128KeySchedule schedule;
        aes128_set_encrypt_key(&schedule, key.data());
        // Source and destination are the same address, so this also covers encryption in place.
        aes128_encrypt_block(&schedule, unaligned, unaligned);
        const std::string expected = to_hex(oracle_ecb(EVP_aes_128_ecb(), key, plain, true));
        ASSERT_EQ(to_hex(unaligned, 16), expected) << "case " << i;
        Bytes once(16);
        aes128_encrypt_with_key(key.data(), plain.data(), once.data());
        ASSERT_EQ(to_hex(once), expected) << "case " << i;
    }
}

} // namespace
} // namespace vtkc::test
