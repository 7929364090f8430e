// HMAC-SHA-1: RFC 2202 and libcrypto on random keys and data.
#include "crypto/hmac_sha1.h"
#include "crypto/sha1.h"
#include "libcrypto_oracle.h"
#include "primitive_paths.h"
#include "test_bytes.h"

#include <gtest/gtest.h>

namespace vtkc::test {
namespace {

Bytes mac_of(const Bytes& key, const Bytes& data) {
    Bytes mac(20);
    hmac_sha1(key.data(), key.size(), data.data(), data.size(), mac.data());
    return mac;
}

Bytes sha1_of(const Bytes& data) {
    return oracle_digest(EVP_sha1(), data);
}

struct Rfc2202Case {
    int number;
    Bytes key;
    Bytes data;
    const char* digest;
};

// RFC 2202 section 3, the seven HMAC-SHA-1 cases (case 5 with its full, untruncated digest).
std::vector<Rfc2202Case> rfc2202_cases() {
    Bytes counting;
    for (uint8_t i = 1; i <= 25; ++i) {
        counting.push_back(i);
    }
    return {
        {1, Bytes(20, 0x0b), from_text("Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00"},
        {2, from_text("Jefe"), from_text("what do ya want for nothing?"),
         "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {3, Bytes(20, 0xaa), Bytes(50, 0xdd), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {4, counting, Bytes(50, 0xcd), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {5, Bytes(20, 0x0c), from_text("Test With Truncation"),
         "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
        {6, Bytes(80, 0xaa), from_text("Test Using Larger Than Block-Size Key - Hash Key First"),
         "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {7, Bytes(80, 0xaa),
         from_text("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
    };
}

// A key longer than 20 bytes is replaced by its SHA-1 digest before use. RFC 2104 does that
// only above 64 bytes, so the two rules agree for keys of at most 20 bytes and, because both
// then hash, for keys above 64 bytes (cases 6 and 7). Case 4 has a 25-byte key: RFC 2104
// uses it as it is, we hash it, so its expectation is RFC 2104 HMAC under SHA-1(key).
TEST(HmacSha1, ReproducesRfc2202WithTheTwentyByteKeyRule) {
    for (const Rfc2202Case& c : rfc2202_cases()) {
        SCOPED_TRACE("RFC 2202 case " + std::to_string(c.number));
        const std::string actual = to_hex(mac_of(c.key, c.data));
        if (c.key.size() > 20 && c.key.size() <= 64) {
            EXPECT_EQ(actual, to_hex(oracle_hmac_sha1(sha1_of(c.key), c.data)));
            EXPECT_NE(actual, c.digest);
        } else {
            EXPECT_EQ(actual, c.digest);
        }
    }
}

// Keys of 0 ... 20 bytes follow RFC 2104 exactly; longer keys (up to 100 bytes) equal RFC 2104
// under SHA-1(key). Data of 0 ... 200 bytes at odd addresses.
class HmacSha1Paths : public OnShaPath {};
VTKC_ON_BOTH_PATHS(HmacSha1Paths);

TEST_P(HmacSha1Paths, AgreesWithLibcrypto) {
    RandomBytes random(0x4AC);
    for (int i = 0; i < 3000; ++i) {
        const size_t keyLength = i % 3 == 2 ? random.between(21, 100) : random.between(0, 20);
        const Bytes key = random.bytes(keyLength);
        const Bytes data = random.bytes(random.between(0, 200));
        Bytes shifted(1 + static_cast<size_t>(i % 7), 0x55);
        shifted.insert(shifted.end(), data.begin(), data.end());
        const size_t offset = shifted.size() - data.size();
        Bytes mac(20);
        hmac_sha1(key.data(), key.size(), shifted.data() + offset, data.size(), mac.data());
        const Bytes expected =
            keyLength <= 20 ? oracle_hmac_sha1(key, data) : oracle_hmac_sha1(sha1_of(key), data);
        ASSERT_EQ(to_hex(mac), to_hex(expected))
            << "case " << i << ", key length " << keyLength << ", data length " << data.size();
    }
}

// One prepared key for many messages (short ones take the one-block path, longer ones the
// streaming path) gives the one-shot MAC, which the test above ties to libcrypto.
TEST_P(HmacSha1Paths, PreparedKeyGivesTheOneShotMacForEveryMessage) {
    RandomBytes random(0x9AD5);
    for (int k = 0; k < 40; ++k) {
        const Bytes key = random.bytes(random.between(0, 40));
        HmacSha1Key prepared;
        hmac_sha1_set_key(&prepared, key.data(), key.size());
        for (int i = 0; i < 30; ++i) {
            const Bytes data = random.bytes(random.between(0, 140));
            Bytes mac(20);
            hmac_sha1_with_key(&prepared, data.data(), data.size(), mac.data());
            ASSERT_EQ(to_hex(mac), to_hex(mac_of(key, data)))
                << "key " << k << ", data length " << data.size();
        }
    }
}

} // namespace
} // namespace vtkc::test
