/*
 * Compares identifierCandidate and checkIdentifier with digests that the tests compute for
 * themselves through libcrypto. oracleCandidate supplies most expected values and wants a host
 * already in lower case, so lowering the host is left to the functions under test. Two digests
 * written out as text back it up for one known provider constant, because a mistake shared by
 * oracle and implementation would otherwise go unnoticed.
 */
#include "custom/Identifier.h"

#include "platform/BuildSettings.h"

#include <cctype>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <string>

namespace velotrix {
namespace {

// SHA-1 by libcrypto over n, host (already in lower case) and the provider constant.
std::string oracleCandidate(int n, const std::string& lowerHost) {
    // The index is padded to two digits: 1 gives "01", while 10 stays "10".
    const std::string text =
        (n < 10 ? "0" : "") + std::to_string(n) + lowerHost + build::providerConstantHex;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A non-fatal check is needed here, since GoogleTest's ASSERT macros work only in functions
    // returning void.
    EXPECT_EQ(EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha1(), nullptr), 1);
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0x0F];
    }
    return out;
}

TEST(IdentifierCandidate, IsTheDigestOfIndexHostAndProviderConstant) {
    // Indexes 9 and 10 lie on either side of the zero padding. The Latin-1 literals are split
    // after the escape because the following C or c is a hexadecimal digit and would be read as
    // part of it.
    const struct {
        int n;
        const char* host;
        const char* lowerHost;
    } cases[] = {
        {1, "127.0.0.1", "127.0.0.1"},
        {9, "bank.example.com", "bank.example.com"},
        {10, "Bank.Example.COM", "bank.example.com"},
        {20, "PROFILES.EXAMPLE.NET", "profiles.example.net"},
        {3,
         "\xC9"
         "COLE.example",
         "\xE9"
         "cole.example"}, // Latin-1 capitals are lowered too
    };
    for (const auto& c : cases) {
        EXPECT_EQ(identifierCandidate(c.n, c.host), oracleCandidate(c.n, c.lowerHost))
            << c.n << ' ' << c.host;
    }
}

// A fixed answer for the demo provider constant, as the demo profile carries it.
TEST(IdentifierCandidate, MatchesTheDemoProfile) {
    // Going through string_view compares the characters; two plain char pointers would be compared
    // by address.
    if (std::string_view(build::providerConstantHex) !=
        "3A7F0C91D24E6B58A1C3E7F209B4D6183C5E7A9B0D2F4168E3A5C7B9D1F30246") {
        GTEST_SKIP() << "built with another provider constant";
    }
    EXPECT_EQ(identifierCandidate(1, "127.0.0.1"), "DB15BCFEE00023557D9DD6B9812510B5C18F6E17");
    EXPECT_EQ(identifierCandidate(20, "bank.example.com"),
              "EE31C76D0ED39DDB8DB4A3178C567D1C0C000359");
}

TEST(IdentifierCandidate, IsEmptyForAnEmptyHostOrAnIndexOutsideOneToTwenty) {
    EXPECT_EQ(identifierCandidate(1, ""), "");
    EXPECT_EQ(identifierCandidate(0, "bank.example.com"), "");
    EXPECT_EQ(identifierCandidate(21, "bank.example.com"), "");
}

TEST(CheckIdentifier, AcceptsAnyOfTheTwentyCandidatesInAnyCase) {
    const std::string host = "bank.example.com";
    std::string lower = oracleCandidate(7, host);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::string oneShort = oracleCandidate(1, host);
    // This leaves 39 characters. With a blank in front the length is 40 again, so the "surrounding
    // blank" row cannot be refused for its length.
    oneShort.pop_back();
    // The rows for indexes 21 and 0 hold real digests of the right length, so only the index range
    // can refuse them.
    const struct {
        const char* name;
        std::string identifier;
        std::string host;
        bool accepted;
    } cases[] = {
        {"first", oracleCandidate(1, host), host, true},
        {"twentieth", oracleCandidate(20, host), host, true},
        {"lower case", lower, host, true},
        {"host in capitals", oracleCandidate(2, host), "BANK.example.COM", true},
        {"twenty-first", oracleCandidate(21, host), host, false},
        {"zeroth", oracleCandidate(0, host), host, false},
        {"other host", oracleCandidate(1, "other.example"), host, false},
        {"39 characters", oneShort, host, false},
        {"41 characters", oracleCandidate(1, host) + "0", host, false},
        {"surrounding blank", " " + oneShort, host, false},
        {"empty host", oracleCandidate(1, ""), "", false},
        {"empty", "", host, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checkIdentifier(c.identifier, c.host), c.accepted) << c.name;
    }
}

} // namespace
} // namespace velotrix
