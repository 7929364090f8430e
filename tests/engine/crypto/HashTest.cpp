// SHA-1 and MD5: published digests, streaming in every split, and libcrypto on random data.
#include "crypto/md5.h"
#include "crypto/sha1.h"
#include "libcrypto_oracle.h"
#include "primitive_paths.h"
#include "test_bytes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace vtkc::test {
namespace {

// Checks SHA-1 and MD5 against published digests and against libcrypto, and checks that data fed
// in pieces gives the same digest as one call. Two traits types put the functions of each hash
// behind the same static names, so that digest_of and the typed StreamingHash tests are written
// once and run for both. A streaming context goes through init, any number of updates and then
// final, which must leave it zeroed. SHA-1 gets further tests on the OnShaPath fixture and a
// direct comparison of its two compression functions.
struct Sha1Traits {
    using Context = Sha1Context;
    static constexpr size_t digestSize = 20;
    static void init(Context* c) { sha1_init(c); }
    static void update(Context* c, const uint8_t* d, size_t n) { sha1_update(c, d, n); }
    static void final(Context* c, uint8_t* digest) { sha1_final(c, digest); }
    static void one_shot(const uint8_t* d, size_t n, uint8_t* digest) { sha1(d, n, digest); }
    static const EVP_MD* oracle() { return EVP_sha1(); }
};

// Must offer the same names as Sha1Traits, because the typed tests are compiled once against each
// of the two.
struct Md5Traits {
    using Context = Md5Context;
    static constexpr size_t digestSize = 16;
    static void init(Context* c) { md5_init(c); }
    static void update(Context* c, const uint8_t* d, size_t n) { md5_update(c, d, n); }
    static void final(Context* c, uint8_t* digest) { md5_final(c, digest); }
    static void one_shot(const uint8_t* d, size_t n, uint8_t* digest) { md5(d, n, digest); }
    static const EVP_MD* oracle() { return EVP_md5(); }
};

// Hashes the whole message in one call and returns hex text, so the result compares directly with
// the tables. The streaming tests take this value as their reference, and the published vectors
// check it in turn.
template <typename Hash>
std::string digest_of(const Bytes& data) {
    Bytes digest(Hash::digestSize);
    Hash::one_shot(data.data(), data.size(), digest.data());
    return to_hex(digest);
}

// The message is a std::string because one SHA-1 example is built at run time from a million
// characters.
struct DigestCase {
    std::string message;
    const char* digest;
};

// FIPS 180-2 Appendix A.1, A.2 and A.3 (NIST's SHA-1 examples for FIPS 180-4): one block, a
// 448-bit message, and one million 'a'.
const DigestCase sha1Cases[] = {
    {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
};

// The test suite of RFC 1321 Appendix A.5.
const DigestCase md5Cases[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
     "0",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

class Sha1Paths : public OnShaPath {};
VTKC_ON_BOTH_PATHS(Sha1Paths);

TEST_P(Sha1Paths, ReproducesTheFipsExamples) {
    for (const DigestCase& c : sha1Cases) {
        // The trace is cut to 20 characters, or a failure in the last example would print a
        // million letters.
        SCOPED_TRACE(c.message.substr(0, 20));
        EXPECT_EQ(digest_of<Sha1Traits>(from_text(c.message)), c.digest);
    }
}

// Random lengths 0 ... 300 at odd addresses, on each path.
TEST_P(Sha1Paths, AgreesWithLibcrypto) {
    RandomBytes random(0x5A1);
    for (int i = 0; i < 2000; ++i) {
        const Bytes message = random.bytes(random.between(0, 300));
        const size_t offset = random.between(1, 7);
        // Filler bytes push the message to an offset of 1 to 7. The hash gets the shifted copy and
        // libcrypto the original. For an empty message the pointer is just past the end of the
        // vector, which is valid as long as nothing is read through it.
        Bytes shifted(offset, 0xEE);
        shifted.insert(shifted.end(), message.begin(), message.end());
        Bytes digest(20);
        sha1(shifted.data() + offset, message.size(), digest.data());
        ASSERT_EQ(to_hex(digest), to_hex(oracle_digest(EVP_sha1(), message)))
            << "case " << i << ", length " << message.size();
    }
}

// The two compression functions over runs of 1 ... 5 blocks from random states.
TEST(Sha1Compress, HardwareAndPortableAgree) {
    // Calling the hardware function on a processor without these instructions would stop the whole
    // test program, so the test is skipped there.
    if (!detected_cpu_features().sha) {
        GTEST_SKIP() << "this processor lacks the SHA instructions";
    }
    RandomBytes random(0xC0E5);
    for (int i = 0; i < 500; ++i) {
        // The length is a multiple of 64, so the division below gives the exact block count: 192
        // bytes are 3 blocks.
        const Bytes blocks = random.bytes(64 * random.between(1, 5));
        const Bytes start = random.bytes(20);
        uint32_t portable[5];
        // Any five words are a valid chaining state, so random ones reach beyond the standard
        // start value. The second array is copied from the first because each function updates its
        // state in place and both must start out equal.
        std::memcpy(portable, start.data(), sizeof portable);
        uint32_t hardware[5];
        std::memcpy(hardware, portable, sizeof hardware);
        sha1_compress_portable(portable, blocks.data(), blocks.size() / 64);
        sha1_compress_hardware(hardware, blocks.data(), blocks.size() / 64);
        ASSERT_EQ(0, std::memcmp(portable, hardware, sizeof portable)) << "case " << i;
    }
}

TEST(Md5, ReproducesTheRfc1321Suite) {
    for (const DigestCase& c : md5Cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(digest_of<Md5Traits>(from_text(c.message)), c.digest);
    }
}

template <typename Hash>
class StreamingHash : public ::testing::Test {};

using Hashes = ::testing::Types<Sha1Traits, Md5Traits>;
// Every TYPED_TEST below runs once for each type in Hashes; a further hash needs only a traits
// type and an entry in that list.
TYPED_TEST_SUITE(StreamingHash, Hashes);

// 200 bytes cross three block boundaries and leave padding that needs an extra block.
TYPED_TEST(StreamingHash, EverySplitGivesTheOneShotDigest) {
    using Hash = TypeParam;
    const Bytes message = RandomBytes(0x5917).bytes(200);
    const std::string expected = digest_of<Hash>(message);
    for (size_t split = 0; split <= message.size(); ++split) {
        // Each split needs a new context, since final ends the previous one.
        typename Hash::Context context;
        Hash::init(&context);
        Hash::update(&context, message.data(), split);
        // The splits 0 and 200 make one of the two updates empty, which must change nothing. With
        // a split at 70, the 6 bytes past the first 64-byte block have to be kept until this call
        // brings the rest.
        Hash::update(&context, message.data() + split, message.size() - split);
        Bytes digest(Hash::digestSize);
        Hash::final(&context, digest.data());
        ASSERT_EQ(to_hex(digest), expected) << "split at " << split;
    }
}

TYPED_TEST(StreamingHash, ByteByByteGivesTheOneShotDigest) {
    using Hash = TypeParam;
    const Bytes message = RandomBytes(0xB17E).bytes(200);
    // Running through every length covers the padding limits. 55 bytes plus the 0x80 byte and the
    // 8-byte length fill exactly 64, while 56 bytes need a second block.
    for (size_t length = 0; length <= message.size(); ++length) {
        typename Hash::Context context;
        Hash::init(&context);
        for (size_t i = 0; i < length; ++i) {
            Hash::update(&context, message.data() + i, 1);
        }
        Bytes digest(Hash::digestSize);
        Hash::final(&context, digest.data());
        const Bytes prefix(message.begin(), message.begin() + static_cast<ptrdiff_t>(length));
        ASSERT_EQ(to_hex(digest), digest_of<Hash>(prefix)) << "length " << length;
    }
}

TYPED_TEST(StreamingHash, FinalWipesTheContext) {
    using Hash = TypeParam;
    // 70 bytes are one full block and 6 more, so the context has a changed state and pending input
    // to clear when final runs.
    const Bytes message = RandomBytes(0x3119).bytes(70);
    typename Hash::Context context;
    Hash::init(&context);
    Hash::update(&context, message.data(), message.size());
    Bytes digest(Hash::digestSize);
    Hash::final(&context, digest.data());
    const auto* bytes = reinterpret_cast<const uint8_t*>(&context);
    // Counts zero bytes over the whole object, including any padding between members, so clearing
    // the members one by one might not be enough to pass.
    EXPECT_EQ(std::count(bytes, bytes + sizeof context, 0), static_cast<ptrdiff_t>(sizeof context));
}

// Random lengths 0 ... 300 at odd addresses.
TYPED_TEST(StreamingHash, AgreesWithLibcrypto) {
    using Hash = TypeParam;
    RandomBytes random(0xD16E57);
    for (int i = 0; i < 2000; ++i) {
        const Bytes message = random.bytes(random.between(0, 300));
        const size_t offset = random.between(1, 7);
        Bytes shifted(offset, 0xEE);
        shifted.insert(shifted.end(), message.begin(), message.end());
        Bytes digest(Hash::digestSize);
        // The one-shot function is called directly, not through digest_of, because digest_of takes
        // a whole vector and could not pass the shifted address.
        Hash::one_shot(shifted.data() + offset, message.size(), digest.data());
        ASSERT_EQ(to_hex(digest), to_hex(oracle_digest(Hash::oracle(), message)))
            << "case " << i << ", length " << message.size();
    }
}

} // namespace
} // namespace vtkc::test
