// DES and triple DES: published known answers, the key parity bits, and libcrypto on random
// keys and blocks.
#include "crypto/des.h"

#include "crypto/tdes.h"
#include "libcrypto_oracle.h"
#include "test_bytes.h"

#include <gtest/gtest.h>

namespace vtkc::test {
namespace {

// Checks single and triple DES in both directions, first against published vectors and then
// against libcrypto on random input. BlockCase rows of hex text feed two parameterized tests, one
// for single DES and one for triple DES, where the length of the key decides between the two-key
// and the three-key setup. A separate test flips each key bit in turn to show which ones reach the
// cipher. In every test a schedule is filled from a key first and then serves the block calls;
// setting a new key replaces what it held.
struct BlockCase {
    const char* key;
    const char* plain;
    const char* cipher;
};

// GoogleTest prints the parameter of a failing test through this operator, which it finds because
// the operator shares a namespace with BlockCase. Without it the report would show the raw bytes
// of three pointers.
std::ostream& operator<<(std::ostream& out, const BlockCase& c) {
    return out << "key " << c.key << " plain " << c.plain;
}

// FIPS 81 Appendix B, the ECB example ("Now is the time for all "), and the known answer
// tables of NIST SP 800-17 Appendix A: variable plain text (key 01...01), variable key (plain
// text zero), permutation operation (plain text zero) and substitution tables.
const BlockCase desCases[] = {
    {"0123456789abcdef", "4e6f772069732074", "3fa40e8a984d4815"},
    {"0123456789abcdef", "68652074696d6520", "6a271787ab8883f9"},
    {"0123456789abcdef", "666f7220616c6c20", "893d51ec4b563b53"},
    {"0101010101010101", "8000000000000000", "95f8a5e5dd31d900"},
    {"0101010101010101", "4000000000000000", "dd7f121ca5015619"},
    {"0101010101010101", "2000000000000000", "2e8653104f3834ea"},
    {"0101010101010101", "1000000000000000", "4bd388ff6cd81d4f"},
    {"0101010101010101", "0800000000000000", "20b9e767b2fb1456"},
    {"0101010101010101", "0400000000000000", "55579380d77138ef"},
    {"0101010101010101", "0200000000000000", "6cc5defaaf04512f"},
    {"0101010101010101", "0100000000000000", "0d9f279ba5d87260"},
    {"0101010101010101", "0000000000000001", "166b40b44aba4bd6"},
    {"8001010101010101", "0000000000000000", "95a8d72813daa94d"},
    {"4001010101010101", "0000000000000000", "0eec1487dd8c26d5"},
    {"2001010101010101", "0000000000000000", "7ad16ffb79c45926"},
    {"1001010101010101", "0000000000000000", "d3746294ca6a6cf3"},
    {"0801010101010101", "0000000000000000", "809f5f873c1fd761"},
    {"0401010101010101", "0000000000000000", "c02faffec989d1fc"},
    {"0201010101010101", "0000000000000000", "4615aa1d33e72f10"},
    {"0180010101010101", "0000000000000000", "2055123350c00858"},
    {"1046913489980131", "0000000000000000", "88d55e54f54c97b4"},
    {"1007103489988020", "0000000000000000", "0c0cc00c83ea48fd"},
    {"10071034c8980120", "0000000000000000", "83bc8ef3a6570183"},
    {"1046103489988020", "0000000000000000", "df725dcad94ea2e9"},
    {"1086911519190101", "0000000000000000", "e652b53b550be8b0"},
    {"1086911519580101", "0000000000000000", "af527120c485cbb0"},
    {"7ca110454a1a6e57", "01a1d6d039776742", "690f5b0d9a26939b"},
    {"0131d9619dc1376e", "5cd54ca83def57da", "7a389d10354bd271"},
    {"07a1133e4a0b2686", "0248d43806f67172", "868ebb51cab4599a"},
    {"3849674c2602319e", "51454b582ddf440a", "7178876e01f19b2a"},
    {"04b915ba43feb5b6", "42fd443059577fa2", "af37fb421f8c4095"},
    {"0113b970fd34f2ce", "059b5e0851cf143a", "86a560f10ec6d85b"},
    {"0170f175468fb5e6", "0756d8e0774761d2", "0cd3da020021dc09"},
    {"43297fad38e373fe", "762514b829bf486a", "ea676b2cb7db2b7a"},
    {"07a7137045da2a16", "3bdd119049372802", "dfd64a815caf1a0f"},
    {"04689104c2fd3b2f", "26955f6835af609a", "5c513c9c4886c088"},
    {"37d06bb516cb7546", "164d5e404f275232", "0a2aeeae3ff4ab77"},
    {"1f08260d1ac2465e", "6b056e18759f5cca", "ef1bf03e5dfa575a"},
    {"584023641aba6176", "004bd6ef09176062", "88bf0db6d70dee56"},
    {"025816164629b007", "480d39006ee762f2", "a1f9915541020b56"},
    {"49793ebc79b3258f", "437540c8698f3cfa", "6fbf1cafcffd0556"},
    {"4fb05e1515ab73a7", "072d43a077075292", "2f22e49bab7ca1ac"},
    {"49e95d6d4ca229bf", "02fe55778117f12a", "5a6b612cc26cce4a"},
    {"018310dc409b26d6", "1d9d5c5018f728c2", "5f4c038ed12b2e41"},
    {"1c587f1c13924fef", "305532286d6f295a", "63fac0d034d9f793"},
};

class DesKnownAnswer : public ::testing::TestWithParam<BlockCase> {};

TEST_P(DesKnownAnswer, EncryptsAndDecrypts) {
    const Bytes key = from_hex(GetParam().key);
    const Bytes plain = from_hex(GetParam().plain);
    const Bytes cipher = from_hex(GetParam().cipher);
    // One schedule serves both directions; des_decrypt_block needs no key setup of its own.
    DesKeySchedule schedule;
    des_set_key(&schedule, key.data());
    Bytes out(8);
    des_encrypt_block(&schedule, plain.data(), out.data());
    EXPECT_EQ(to_hex(out), to_hex(cipher));
    // Decryption starts from the published ciphertext, not from the block computed above, so an
    // error in encryption cannot spoil or hide the result of this half.
    des_decrypt_block(&schedule, cipher.data(), out.data());
    EXPECT_EQ(to_hex(out), to_hex(plain));
}

// Each row becomes a test of its own, so a wrong row is reported separately and the remaining rows
// still run.
INSTANTIATE_TEST_SUITE_P(Published, DesKnownAnswer, ::testing::ValuesIn(desCases));

// The cipher ignores bit 0 of every key byte; the other 56 bits all matter.
TEST(Des, IgnoresExactlyTheParityBits) {
    // Every byte of this key has odd parity, so each one-bit change below produces a key with one
    // byte of even parity. The test expects such keys to be used as they are, not refused.
    const Bytes key = from_hex("0123456789abcdef");
    const Bytes plain = from_hex("4e6f772069732074");
    DesKeySchedule schedule;
    Bytes reference(8);
    des_set_key(&schedule, key.data());
    des_encrypt_block(&schedule, plain.data(), reference.data());
    for (int bit = 0; bit < 64; ++bit) {
        Bytes changed = key;
        // Bits are counted from the lowest bit of each byte, so multiples of 8 are the parity
        // bits. Bit 13, for example, is mask 0x20 in byte 1 and turns 0x23 into 0x03.
        changed[static_cast<size_t>(bit / 8)] ^= static_cast<uint8_t>(1 << (bit % 8));
        Bytes out(8);
        // The same schedule object is filled again for each changed key, so des_set_key must leave
        // nothing behind from the key before.
        des_set_key(&schedule, changed.data());
        des_encrypt_block(&schedule, plain.data(), out.data());
        if (bit % 8 == 0) {
            EXPECT_EQ(out, reference) << "parity bit " << bit;
        } else {
            // Two different keys could in principle map one block to the same ciphertext. Key and
            // plain text are fixed here, so the outcome is the same on every run.
            EXPECT_NE(out, reference) << "key bit " << bit;
        }
    }
}

// Random keys and blocks at odd addresses, compared with libcrypto, in place and not.
TEST(Des, AgreesWithLibcrypto) {
    RandomBytes random(0xDE5);
    for (int i = 0; i < 3000; ++i) {
        const Bytes key = random.bytes(8);
        const Bytes plain = random.bytes(8);
        const Bytes expected = oracle_des(key, plain, true);
        Bytes buffer = random.bytes(24);
        // With an offset of at most 15 the 8-byte block ends at byte 22 or earlier, inside the
        // 24-byte buffer.
        uint8_t* unaligned = buffer.data() + random.between(1, 15);
        std::copy(plain.begin(), plain.end(), unaligned);
        DesKeySchedule schedule;
        des_set_key(&schedule, key.data());
        // Input and output are the same address here, whereas the decryption further down uses two
        // separate buffers.
        des_encrypt_block(&schedule, unaligned, unaligned);
        ASSERT_EQ(to_hex(unaligned, 8), to_hex(expected)) << "case " << i;

        // The ciphertext is fresh random data. Any 8 bytes are a valid DES block, so decryption
        // can be compared with libcrypto without relying on the encryption above.
        const Bytes cipher = random.bytes(8);
        const Bytes decrypted = oracle_des(key, cipher, false);
        Bytes out(8);
        des_decrypt_block(&schedule, cipher.data(), out.data());
        ASSERT_EQ(to_hex(out), to_hex(decrypted)) << "case " << i;
    }
}

// NIST SP 800-67 Rev. 1, the worked three-key example of the forward and inverse cipher
// ("The qufck brown fox jump", the typo is the standard's). Keys K1 K2 K3 in order.
const BlockCase tdes3Cases[] = {
    {"0123456789abcdef23456789abcdef01456789abcdef0123", "5468652071756663", "a826fd8ce53b855f"},
    {"0123456789abcdef23456789abcdef01456789abcdef0123", "6b2062726f776e20", "cce21c8112256fe6"},
    {"0123456789abcdef23456789abcdef01456789abcdef0123", "666f78206a756d70", "68d5c05dd9b6b900"},
};

// NIST SP 800-20 Appendix A, the TECB variable plain text known answer test: K1 = K2 = K3 =
// 01...01, under which triple DES is single DES; here given as a two-key key.
const BlockCase tdes2Cases[] = {
    {"01010101010101010101010101010101", "8000000000000000", "95f8a5e5dd31d900"},
    {"01010101010101010101010101010101", "4000000000000000", "dd7f121ca5015619"},
    {"01010101010101010101010101010101", "0000000000000001", "166b40b44aba4bd6"},
};

// Shares BlockCase with the single DES tests; only the length of the key text differs, 32 hex
// digits for two keys and 48 for three.
class TdesKnownAnswer : public ::testing::TestWithParam<BlockCase> {};

TEST_P(TdesKnownAnswer, EncryptsAndDecrypts) {
    const Bytes key = from_hex(GetParam().key);
    const Bytes plain = from_hex(GetParam().plain);
    const Bytes cipher = from_hex(GetParam().cipher);
    TdesKeySchedule schedule;
    // 48 hex digits give 24 bytes and three separate keys. The other rows give 16 bytes, where the
    // first key is used again as the third. Passing a 16-byte key to tdes_set_key3 would read past
    // its end.
    if (key.size() == 24) {
        tdes_set_key3(&schedule, key.data());
    } else {
        tdes_set_key2(&schedule, key.data());
    }
    Bytes out(8);
    tdes_encrypt_block(&schedule, plain.data(), out.data());
    EXPECT_EQ(to_hex(out), to_hex(cipher));
    // As with single DES, the published ciphertext is the input, so each direction stands or falls
    // alone.
    tdes_decrypt_block(&schedule, cipher.data(), out.data());
    EXPECT_EQ(to_hex(out), to_hex(plain));
}

// Both tables run through the same test body. The prefixes have to differ, since GoogleTest builds
// the full test names from them.
INSTANTIATE_TEST_SUITE_P(ThreeKey, TdesKnownAnswer, ::testing::ValuesIn(tdes3Cases));
INSTANTIATE_TEST_SUITE_P(TwoKey, TdesKnownAnswer, ::testing::ValuesIn(tdes2Cases));

// Random keys and blocks, two-key against des-ede-ecb and three-key against des-ede3-ecb.
TEST(Tdes, AgreesWithLibcrypto) {
    RandomBytes random(0x3DE5);
    for (int i = 0; i < 3000; ++i) {
        // Every fourth case, i = 3, 7, 11 and so on, uses three keys: 750 of the 3000, which
        // leaves 2250 for two keys.
        const bool threeKeys = i % 4 == 3;
        const Bytes key = random.bytes(threeKeys ? 24 : 16);
        // The libcrypto cipher must fit the key length: des-ede takes 16 bytes and des-ede3 takes
        // 24.
        const EVP_CIPHER* cipher = threeKeys ? EVP_des_ede3_ecb() : EVP_des_ede_ecb();
        TdesKeySchedule schedule;
        if (threeKeys) {
            tdes_set_key3(&schedule, key.data());
        } else {
            tdes_set_key2(&schedule, key.data());
        }
        Bytes buffer = random.bytes(24);
        // Only the output lies at the odd address in this test. Both block calls below write to
        // it, and each result is compared before the next call overwrites it.
        uint8_t* unaligned = buffer.data() + random.between(1, 15);

        const Bytes plain = random.bytes(8);
        tdes_encrypt_block(&schedule, plain.data(), unaligned);
        ASSERT_EQ(to_hex(unaligned, 8), to_hex(oracle_ecb(cipher, key, plain, true)))
            << "case " << i;

        const Bytes text = random.bytes(8);
        // Decrypting unrelated random bytes, not the block just encrypted, keeps the two
        // directions independent.
        tdes_decrypt_block(&schedule, text.data(), unaligned);
        ASSERT_EQ(to_hex(unaligned, 8), to_hex(oracle_ecb(cipher, key, text, false)))
            << "case " << i;

        const Bytes twoBlocks = random.bytes(16);
        // A separate copy is needed because the call below overwrites its input, while libcrypto
        // still has to see the original 16 bytes.
        Bytes inPlace(twoBlocks.begin(), twoBlocks.end());
        // The expected value is plain ECB over 16 bytes, so the two-block call must give what two
        // single-block decryptions would, with no chaining, even when it writes over its own
        // input.
        tdes_decrypt_two_blocks(&schedule, inPlace.data(), inPlace.data());
        ASSERT_EQ(to_hex(inPlace), to_hex(oracle_ecb(cipher, key, twoBlocks, false)))
            << "case " << i;
    }
}

} // namespace
} // namespace vtkc::test
