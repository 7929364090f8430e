// The engine's block helpers: masked triple DES, aes_call, oath_call, parity, XOR and wiping.
#include "crypto/block.h"

#include "crypto/aes.h"
#include "crypto/hmac_sha1.h"
#include "libcrypto_oracle.h"
#include "primitive_paths.h"
#include "test_bytes.h"

#include <bit>
#include <gtest/gtest.h>

namespace vtkc::test {
namespace {

// The masked helpers rebuilt from libcrypto's two-key triple DES in ECB mode.
Bytes expected_masked_encrypt(const Bytes& key, Bytes in, const Bytes* mask) {
    // The mask is XORed in before the cipher runs and repeats every 8 bytes, so byte 9 of the
    // input meets mask byte 1. A null mask ends the loop before its first step. The input is taken
    // by value, so the caller's copy stays as it was.
    for (size_t i = 0; mask != nullptr && i < in.size(); ++i) {
        in[i] ^= (*mask)[i % 8];
    }
    // ECB mode carries nothing from one block to the next, so the mask is the only thing added to
    // plain triple DES.
    return oracle_ecb(EVP_des_ede_ecb(), key, in, true);
}

// The mirror image of expected_masked_encrypt: here the mask comes after the cipher. Encryption
// computes E(p ^ m), so decryption has to yield D(c) ^ m to get p back.
Bytes expected_masked_decrypt(const Bytes& key, const Bytes& in, const Bytes* mask) {
    Bytes out = oracle_ecb(EVP_des_ede_ecb(), key, in, false);
    for (size_t i = 0; mask != nullptr && i < out.size(); ++i) {
        out[i] ^= (*mask)[i % 8];
    }
    return out;
}

// One parameter set: a length that is a whole number of 8-byte blocks, and whether a mask or a
// null pointer is passed.
struct MaskedCase {
    size_t length;
    bool masked;
};

class MaskedTdes : public ::testing::TestWithParam<MaskedCase> {};

TEST_P(MaskedTdes, AgreesWithLibcryptoComposition) {
    const auto [length, masked] = GetParam();
    // Length and mask flag go into the seed, so the four parameter sets get four seeds: 0x3A64,
    // 0x3A65, 0x3A6C and 0x3A6D.
    RandomBytes random(0x3A5C + length + (masked ? 1 : 0));
    for (int i = 0; i < 1000; ++i) {
        const Bytes key = random.bytes(16);
        const Bytes in = random.bytes(length);
        const Bytes maskBytes = random.bytes(8);
        // The helpers above take the mask as a Bytes pointer and the tested functions take raw
        // bytes. Both pointers must be null in the same cases, or the two sides would compute
        // different things.
        const Bytes* mask = masked ? &maskBytes : nullptr;
        const uint8_t* maskPointer = masked ? maskBytes.data() : nullptr;

        Bytes out(length);
        tdes_encrypt_masked(key.data(), in.data(), out.data(), length, maskPointer);
        ASSERT_EQ(to_hex(out), to_hex(expected_masked_encrypt(key, in, mask))) << "case " << i;

        // Decryption gets the random input again, not the ciphertext just made, so it is measured
        // against libcrypto on its own and not merely as the inverse of the encryption above.
        tdes_decrypt_masked(key.data(), in.data(), out.data(), length, maskPointer);
        ASSERT_EQ(to_hex(out), to_hex(expected_masked_decrypt(key, in, mask))) << "case " << i;
    }
}

// In place, as the engine calls them on its records: decrypt undoes encrypt.
TEST_P(MaskedTdes, DecryptInPlaceUndoesEncryptInPlace) {
    const auto [length, masked] = GetParam();
    RandomBytes random(0x7E57 + length + (masked ? 1 : 0));
    for (int i = 0; i < 200; ++i) {
        const Bytes key = random.bytes(16);
        const Bytes mask = random.bytes(8);
        const uint8_t* maskPointer = masked ? mask.data() : nullptr;
        const Bytes original = random.bytes(length);
        Bytes buffer = original;
        tdes_encrypt_masked(key.data(), buffer.data(), buffer.data(), length, maskPointer);
        // Without this check, two functions that leave the buffer alone would pass the round trip.
        ASSERT_NE(buffer, original);
        tdes_decrypt_masked(key.data(), buffer.data(), buffer.data(), length, maskPointer);
        ASSERT_EQ(buffer, original) << "case " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(LengthsAndMasks, MaskedTdes,
                         ::testing::Values(MaskedCase{8, false}, MaskedCase{8, true},
                                           MaskedCase{16, false}, MaskedCase{16, true}),
                         [](const ::testing::TestParamInfo<MaskedCase>& param) {
                             // GoogleTest wants unique names of letters, digits and underscores;
                             // these come out as 8BytesPlain, 8BytesMasked, 16BytesPlain and
                             // 16BytesMasked.
                             return std::to_string(param.param.length) + "Bytes" +
                                    (param.param.masked ? "Masked" : "Plain");
                         });

// Each 8-byte block of a 16-byte buffer is ciphered on its own under the same mask.
TEST(MaskedTdesBlocks, AreIndependent) {
    RandomBytes random(0xEC8);
    const Bytes key = random.bytes(16);
    const Bytes mask = random.bytes(8);
    const Bytes in = random.bytes(16);
    Bytes both(16);
    Bytes second(8);
    tdes_encrypt_masked(key.data(), in.data(), both.data(), 16, mask.data());
    // The second block is encrypted alone, as if it were the first. Chaining between blocks, or a
    // mask position that ran on past byte 7, would make it differ from the second half of the
    // 16-byte result.
    tdes_encrypt_masked(key.data(), in.data() + 8, second.data(), 8, mask.data());
    EXPECT_EQ(to_hex(both.data() + 8, 8), to_hex(second));
}

class AesCall : public OnAesPath {};
VTKC_ON_BOTH_PATHS(AesCall);

TEST_P(AesCall, IsAes128OfTheDoubledInputFoldedWithAndWithoutAStoredSchedule) {
    RandomBytes random(0xAE5CA11);
    for (int i = 0; i < 2000; ++i) {
        const Bytes key = random.bytes(16);
        const Bytes x = random.bytes(8);
        Bytes doubled = x;
        doubled.insert(doubled.end(), x.begin(), x.end());
        const Bytes cipher = oracle_ecb(EVP_aes_128_ecb(), key, doubled, true);
        Bytes expected(8);
        for (size_t j = 0; j < 8; ++j) {
            // The 16-byte ciphertext of x followed by x is folded to 8 bytes: result byte 0 is
            // cipher byte 0 XOR cipher byte 8, and byte 7 is cipher byte 7 XOR cipher byte 15.
            expected[j] = static_cast<uint8_t>(cipher[j] ^ cipher[j + 8]);
        }
        Bytes out(8);
        aes_call(key.data(), x.data(), out.data());
        ASSERT_EQ(to_hex(out), to_hex(expected)) << "case " << i;
        Aes128KeySchedule schedule;
        aes128_set_encrypt_key(&schedule, key.data());
        Bytes scheduled(8);
        aes_call_scheduled(&schedule, x.data(), scheduled.data());
        ASSERT_EQ(to_hex(scheduled), to_hex(expected)) << "case " << i;
    }
}

// One row holds a counter, its MAC and the value cut from that MAC. For counter 1 the MAC ends in
// ab, whose low four bits are 11; the bytes from offset 11 are c1 39 7e ea, and clearing the top
// bit gives 0x41397eea.
struct HotpCase {
    uint8_t counter;
    const char* hmac;
    uint32_t truncated;
};

// RFC 4226 Appendix D: secret "12345678901234567890", counters 0 ... 9, with the intermediate
// HMAC-SHA-1 values and the dynamically truncated 31-bit values (the "Truncated" hex column;
// the six-digit HOTP values are these modulo 10^6).
const HotpCase hotpCases[] = {
    {0, "cc93cf18508d94934c64b65d8ba7667fb7cde4b0", 0x4c93cf18},
    {1, "75a48a19d4cbe100644e8ac1397eea747a2d33ab", 0x41397eea},
    {2, "0bacb7fa082fef30782211938bc1c5e70416ff44", 0x082fef30},
    {3, "66c28227d03a2d5529262ff016a1e6ef76557ece", 0x66ef7655},
    {4, "a904c900a64b35909874b33e61c5938a8e15ed1c", 0x61c5938a},
    {5, "a37e783d7b7233c083d4f62926c7a25f238d0316", 0x33c083d4},
    {6, "bc9cd28561042c83f219324d3c607256c03272ae", 0x7256c032},
    {7, "a4fb960c0bc06e1eabb804e5b397cdc4b45596fa", 0x04e5b397},
    {8, "1b3c89f65e6c9e883012052823443f048b4332db", 0x2823443f},
    {9, "1637409809a679dc698207310c8c7fc07290d9e5", 0x2679dc69},
};

class OathCall : public OnShaPath {};
VTKC_ON_BOTH_PATHS(OathCall);

TEST_P(OathCall, ReproducesRfc4226AppendixD) {
    const Bytes secret = from_text("12345678901234567890");
    for (const HotpCase& c : hotpCases) {
        SCOPED_TRACE("counter " + std::to_string(c.counter));
        Bytes counter(8, 0);
        // The counter is an 8-byte big-endian number, so the values 0 to 9 touch its last byte
        // only.
        counter[7] = c.counter;
        Bytes mac(20);
        hmac_sha1(secret.data(), secret.size(), counter.data(), counter.size(), mac.data());
        EXPECT_EQ(to_hex(mac), c.hmac);

        // The 0xAA filling makes any byte that oath_call fails to write show up, which matters
        // because six of the ten expected bytes are zero.
        Bytes out(10, 0xAA);
        // No lengths are passed: the secret here is 20 bytes long and the counter 8.
        oath_call(secret.data(), counter.data(), out.data());
        // The truncated value sits big-endian in bytes 4 to 7 with zeros around it; counter 1
        // gives 0000000041397eea0000.
        const Bytes expected = {0,
                                0,
                                0,
                                0,
                                static_cast<uint8_t>(c.truncated >> 24),
                                static_cast<uint8_t>(c.truncated >> 16),
                                static_cast<uint8_t>(c.truncated >> 8),
                                static_cast<uint8_t>(c.truncated),
                                0,
                                0};
        EXPECT_EQ(to_hex(out), to_hex(expected));

        HmacSha1Key prepared;
        hmac_sha1_set_key(&prepared, secret.data(), secret.size());
        Bytes withKey(10, 0xAA);
        oath_call_with_key(&prepared, counter.data(), withKey.data());
        EXPECT_EQ(to_hex(withKey), to_hex(expected));
    }
}

TEST(Parity, ClassifiesAndSetsTheExamples) {
    const uint8_t odd = 0x01;
    EXPECT_TRUE(has_odd_parity(&odd, 1));
    uint8_t even = 0x03;
    EXPECT_FALSE(has_odd_parity(&even, 1));
    // 0x03 has two bits set, so its lowest bit is flipped, which leaves 0x02 with one.
    set_odd_parity(&even, 1);
    EXPECT_EQ(even, 0x02);
}

TEST(Parity, MatchesPopulationCountForEveryByte) {
    for (unsigned value = 0; value < 256; ++value) {
        uint8_t byte = static_cast<uint8_t>(value);
        const bool odd = std::popcount(byte) % 2 == 1;
        EXPECT_EQ(has_odd_parity(&byte, 1), odd) << value;
        set_odd_parity(&byte, 1);
        // A byte that is already odd must stay as it is, and an even one may change in bit 0 only:
        // 0x00 becomes 0x01, and 0x07 stays 0x07.
        EXPECT_EQ(byte, odd ? value : (value ^ 1u)) << value;
    }
}

// 0123456789abcdef has odd parity in every byte.
TEST(Parity, OneEvenByteFailsTheWholeBuffer) {
    const Bytes original = from_hex("0123456789abcdef");
    Bytes key = original;
    EXPECT_TRUE(has_odd_parity(key.data(), key.size()));
    // Byte 5 goes from 0xab, with five bits set, to 0xaa, with four. The first five bytes are
    // untouched, so the check over length 5 still passes.
    key[5] ^= 0x01;
    EXPECT_FALSE(has_odd_parity(key.data(), key.size()));
    EXPECT_TRUE(has_odd_parity(key.data(), 5));
    // Only byte 5 is even, so setting parity flips its bit 0 back and restores the original key.
    set_odd_parity(key.data(), key.size());
    EXPECT_EQ(key, original);
}

TEST(XorBytes, CombinesBytewise) {
    Bytes target = from_hex("00ff0f f0a5");
    // The temporary from from_hex lives until the end of the full expression, so its data pointer
    // stays valid for the whole call.
    xor_bytes(target.data(), from_hex("ffff00 ff5a").data(), target.size());
    EXPECT_EQ(to_hex(target), "ff000f0fff");
}

TEST(SecureWipe, ZeroesTheWholeBufferOnly) {
    Bytes buffer(32, 0x5A);
    // Four bytes on either side stay outside the wiped range and must keep 0x5a, which catches a
    // wipe that starts early or runs long. The 24 wiped bytes are the 48 zero digits expected
    // between them.
    secure_wipe(buffer.data() + 4, 24);
    EXPECT_EQ(to_hex(buffer), "5a5a5a5a" + std::string(48, '0') + "5a5a5a5a");
}

} // namespace
} // namespace vtkc::test
