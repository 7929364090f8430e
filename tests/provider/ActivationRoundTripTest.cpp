// Minted activation input goes through the engine's own activation, password check and
// response generation; the verifier must then accept what the token computed.
#include "TokenHarness.h"
#include "crypto/block.h"
#include "provider/ActivationCode.h"
#include "provider/DemoToken.h"
#include "provider/Hex.h"
#include "provider/OfflineMinter.h"
#include "provider/OnlineMinter.h"
#include "provider/ProviderCodes.h"
#include "provider/ResponseVerifier.h"
#include "provider/StaticVectorBuilder.h"
#include "vtkc/vtkc.h"

#include <gtest/gtest.h>

namespace velotrix::provider {
namespace {

using testing::FixedClock;
using testing::Token;

// The token's fixed clock and the verifier's request use this same second, which is why the round
// trip can expect a step offset of exactly 0.
constexpr int32_t CLOCK = 1262304000 + 12345; // early 2010
// Seven digits, the length the minters accept; the leading zero matters, so a serial is kept as
// text and not as a number.
constexpr const char* SERIAL = "0471123";
constexpr const char* ACTIVATION_PASSWORD = "transport-Pa55";
// Fixed, so that a run is repeatable. The bytes of the first half already have an odd number of
// set bits, while those of the second half have four each, so the second half can't pass as a key
// part without its parity being adjusted.
constexpr MintingEntropy ENTROPY = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                    0x0F, 0x1E, 0x2D, 0x3C, 0x4B, 0x5A, 0x69, 0x78};
// The data signed by application 2. The round trip later changes the second field to prove that
// the signature covers it.
const std::vector<std::string> FIELDS = {"1250", "40711234", "9"};

// Chooses the minter and the matching activation call: typed codes for Offline, one block of
// activation data with a password for Online.
enum class Channel { Offline, Online };

struct RoundTripCase {
    const char* name;
    int format;
    bool doubleLengthKey;
    Channel channel;
};

// Lets GoogleTest print a case by its name instead of dumping the bytes of the struct.
void PrintTo(const RoundTripCase& c, std::ostream* out) {
    *out << c.name;
}

// Starts from the demo token and changes just the activation format and the key length. Both
// applications get the same key length, so the cases differ in nothing else. A build error marks
// the test as failed but still returns the vector.
Vector demoVector(int format, bool doubleLengthKey) {
    StaticVectorParams params = demoTokenParams();
    params.activationFormat = format;
    params.app1.doubleLengthKey = doubleLengthKey;
    params.app2.doubleLengthKey = doubleLengthKey;
    BuiltStaticVector built = buildStaticVector(params);
    EXPECT_EQ(built.code, 0);
    return built.sv;
}

// Makes a wrong value of the same length: 40711234 becomes 40711235, and a final 9 wraps to 0 so
// that a decimal text stays decimal. The text must not be empty, because back() needs a last
// character. It is taken by value, so the caller's copy stays intact.
std::string withChangedLastDigit(std::string text) {
    char& last = text.back();
    last = last == '9' ? '0' : static_cast<char>(last + 1);
    return text;
}

// Copies exactly eight bytes, so the pointer must have that many behind it; passing the entropy
// start plus 8 selects the second half. The parity is set on the copy and leaves the entropy as it
// was.
CodePart oddParity(const uint8_t* bytes) {
    CodePart part{};
    std::copy(bytes, bytes + 8, part.begin());
    vtkc::set_odd_parity(part.data(), part.size());
    return part;
}

class ActivationRoundTrip : public ::testing::TestWithParam<RoundTripCase> {
protected:
    // Mints for the case's channel and activates a fresh token; returns the minted secret.
    Secret mintAndActivate(const Vector& sv, Token& token) {
        // Both branches use the same serial and entropy and return the secret the minter reports.
        // The caller can therefore compare it with the token's stored secret in the same way for
        // either channel.
        if (GetParam().channel == Channel::Offline) {
            OfflineActivation minted = mintOfflineActivation(sv, SERIAL, ENTROPY);
            EXPECT_EQ(minted.code, 0);
            checkCodeShapes(sv, minted.code1, minted.code2);
            EXPECT_EQ(testing::activateOffline(token, minted.svText, minted.serial, minted.code1,
                                               minted.code2),
                      0);
            return minted.tokenSecret;
        }
        OnlineActivation minted = mintOnlineActivation(sv, SERIAL, ACTIVATION_PASSWORD, ENTROPY);
        EXPECT_EQ(minted.code, 0);
        // The length of the activation data depends on the format alone here, so the cases with
        // single and double key length expect the same size.
        EXPECT_EQ(minted.activationData.size(),
                  static_cast<size_t>(activationDataLength(GetParam().format)));
        EXPECT_EQ(VTKC_ActivateOnline(minted.activationData.c_str(), ACTIVATION_PASSWORD,
                                      testing::TOKEN_PASSWORD, nullptr, token.sv.data(),
                                      token.dv.data()),
                  0);
        return minted.tokenSecret;
    }

    // A part holds eight bytes: as hexadecimal that is 16 characters, as two decimal numbers of 10
    // digits it is 20. For a format with one part the second code must be empty, not filled with
    // zeros.
    void checkCodeShapes(const Vector& sv, const std::string& code1, const std::string& code2) {
        size_t partLength = hasDecimalCodeParts(sv) ? 20 : 16;
        EXPECT_EQ(code1.size(), partLength);
        EXPECT_EQ(code2.size(), hasTwoCodeParts(sv) ? partLength : 0u);
    }
};

// Follows one token through its life: activation, comparison of the stored secret, a one-time
// password from application 1 and a signature from application 2. A genuine response must be
// accepted and a changed one must give no match, which shows that the verifier does not simply
// accept everything.
TEST_P(ActivationRoundTrip, TokenDerivesTheMintedSecretAndTheVerifierAcceptsItsCodes) {
    const RoundTripCase& c = GetParam();
    FixedClock clock(CLOCK);
    Vector sv = demoVector(c.format, c.doubleLengthKey);
    Token token;
    Secret minted = mintAndActivate(sv, token);

    // The secret the token holds is the one minted: D1 from entropy bytes 0-7; D2 from
    // bytes 8-15 for two parts, derived for one part, zero without a double-length key.
    ASSERT_EQ(testing::storedTokenSecret(token), minted);
    CodePart d1{}, d2{};
    std::copy(minted.begin(), minted.begin() + 8, d1.begin());
    std::copy(minted.begin() + 8, minted.end(), d2.begin());
    EXPECT_EQ(d1, oddParity(ENTROPY.data()));
    if (!c.doubleLengthKey) {
        EXPECT_EQ(d2, CodePart{});
    } else if (hasTwoCodeParts(sv)) {
        EXPECT_EQ(d2, oddParity(ENTROPY.data() + 8));
    } else {
        // A derived part is not a plain copy of entropy, so there is no expected value to compare
        // with; the test settles for odd parity and a value other than zero.
        EXPECT_TRUE(vtkc::has_odd_parity(d2.data(), d2.size()));
        EXPECT_NE(d2, CodePart{});
    }

    // One request serves all the checks below and is changed step by step, so their order matters:
    // the password checks must come before application and fields are set for the signature.
    VerifyRequest request;
    request.sv = sv;
    request.tokenSecret = minted;
    request.now = CLOCK;
    request.timeWindow = 2;
    request.counterWindow = 10;

    testing::Generated otp = testing::generate(token, 1);
    ASSERT_EQ(otp.code, 0);
    // The length is checked first because a response of the wrong size could never match and would
    // look like a verification error.
    ASSERT_EQ(otp.response.size(), 6u);
    request.response = otp.response;
    VerifyResult accepted = verifyResponse(request);
    EXPECT_EQ(accepted.code, PROVIDER_OK);
    EXPECT_EQ(accepted.stepOffset, 0);
    // The first response after activation is expected to be found at counter 1.
    EXPECT_EQ(accepted.counter, 1u);
    request.response = withChangedLastDigit(otp.response);
    EXPECT_EQ(verifyResponse(request).code, PROVIDER_NO_MATCH);

    testing::Generated signature = testing::generate(token, 2, FIELDS);
    ASSERT_EQ(signature.code, 0);
    ASSERT_EQ(signature.response.size(), 8u);
    // From here on the request describes the signature; the clock, the windows and the secret stay
    // as they were.
    request.application = 2;
    request.fields = FIELDS;
    request.response = signature.response;
    EXPECT_EQ(verifyResponse(request).code, PROVIDER_OK);
    request.response = withChangedLastDigit(signature.response);
    EXPECT_EQ(verifyResponse(request).code, PROVIDER_NO_MATCH);
    // The genuine response is put back before the field is altered, so the changed field is the
    // sole reason left for a mismatch.
    request.response = signature.response;
    request.fields[1] = withChangedLastDigit(FIELDS[1]);
    EXPECT_EQ(verifyResponse(request).code, PROVIDER_NO_MATCH);
}

// Covers the four formats with both key lengths on both channels, 4 x 2 x 2 = 16 cases. A new
// format needs four rows.
const RoundTripCase ROUND_TRIP_CASES[] = {
    {"OfflineD0Single", 0xD0, false, Channel::Offline},
    {"OfflineD0Double", 0xD0, true, Channel::Offline},
    {"OfflineD2Single", 0xD2, false, Channel::Offline},
    {"OfflineD2Double", 0xD2, true, Channel::Offline},
    {"OfflineE0Single", 0xE0, false, Channel::Offline},
    {"OfflineE0Double", 0xE0, true, Channel::Offline},
    {"OfflineE2Single", 0xE2, false, Channel::Offline},
    {"OfflineE2Double", 0xE2, true, Channel::Offline},
    {"OnlineD0Single", 0xD0, false, Channel::Online},
    {"OnlineD0Double", 0xD0, true, Channel::Online},
    {"OnlineD2Single", 0xD2, false, Channel::Online},
    {"OnlineD2Double", 0xD2, true, Channel::Online},
    {"OnlineE0Single", 0xE0, false, Channel::Online},
    {"OnlineE0Double", 0xE0, true, Channel::Online},
    {"OnlineE2Single", 0xE2, false, Channel::Online},
    {"OnlineE2Double", 0xE2, true, Channel::Online},
};

INSTANTIATE_TEST_SUITE_P(AllFormats, ActivationRoundTrip, ::testing::ValuesIn(ROUND_TRIP_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

// A code part that takes part in the check is rejected when one of its digits changes.
TEST(ActivationCode, ChangedDigitOfATakingPartIsRejected) {
    // The double key length is used for all four formats, yet the digit is changed in the first
    // part alone, with the second passed on as minted.
    for (int format : {0xD0, 0xD2, 0xE0, 0xE2}) {
        SCOPED_TRACE(format);
        Vector sv = demoVector(format, true);
        OfflineActivation minted = mintOfflineActivation(sv, SERIAL, ENTROPY);
        ASSERT_EQ(minted.code, 0);
        Token token;
        EXPECT_EQ(testing::activateOffline(token, minted.svText, minted.serial,
                                           withChangedLastDigit(minted.code1), minted.code2),
                  VTKC_ERR_CODE_REJECTED);
    }
}

// A one-part code is bound to its serial number: the mask of the check changes with it.
TEST(ActivationCode, CodeOfAnotherSerialIsRejected) {
    // The vector and the code stay as minted and the serial differs in its last digit, 0471124 for
    // 0471123, so the serial alone can cause the rejection. The second code is empty because this
    // format has one part.
    Vector sv = demoVector(0xD2, true);
    OfflineActivation minted = mintOfflineActivation(sv, SERIAL, ENTROPY);
    ASSERT_EQ(minted.code, 0);
    Token token;
    EXPECT_EQ(testing::activateOffline(token, minted.svText, "0471124", minted.code1, ""),
              VTKC_ERR_CODE_REJECTED);
}

// Without a double-length key the second part of a two-part code takes no part: any value
// activates the same secret.
TEST(ActivationCode, SecondPartWithoutDoubleLengthKeyIsFree) {
    // These are the formats whose codes have two parts. Activation must return 0 despite the
    // changed second code, and the stored secret must still equal the minted one.
    for (int format : {0xE0, 0xE2}) {
        SCOPED_TRACE(format);
        FixedClock clock(CLOCK);
        Vector sv = demoVector(format, false);
        OfflineActivation minted = mintOfflineActivation(sv, SERIAL, ENTROPY);
        ASSERT_EQ(minted.code, 0);
        Token token;
        ASSERT_EQ(testing::activateOffline(token, minted.svText, minted.serial, minted.code1,
                                           withChangedLastDigit(minted.code2)),
                  0);
        EXPECT_EQ(testing::storedTokenSecret(token), minted.tokenSecret);
    }
}

// Decimal parts are the two big-endian 32-bit halves, 10 digits each; hexadecimal parts
// are upper case.
TEST(ActivationCode, DecimalPartsEncodeBothHalves) {
    // The halves are the two extremes that show the padding: 0x00000001 becomes 0000000001, and
    // 0xFFFFFFFF becomes 4294967295, which fills all 10 digits.
    CodePart part = {0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(encodeCodePart(part, true), "00000000014294967295");
    EXPECT_EQ(encodeCodePart(part, false), "00000001FFFFFFFF");
}

// The serials fail in two ways, six digits instead of seven and a letter among them. The password
// limits are tested on both sides: empty and 4097 characters are refused, 4096 are accepted. The
// minters must report the engine's own error codes, so a caller needs to know just one set.
TEST(ActivationCode, MintersRefuseBadInputWithTheEngineCodes) {
    Vector sv = demoVector(0xD2, true);
    EXPECT_EQ(mintOfflineActivation(sv, "047112", ENTROPY).code, VTKC_ERR_SERIAL_NOT_DIGITS);
    EXPECT_EQ(mintOfflineActivation(sv, "04711A3", ENTROPY).code, VTKC_ERR_SERIAL_NOT_DIGITS);
    EXPECT_EQ(mintOnlineActivation(sv, SERIAL, "", ENTROPY).code, VTKC_ERR_ACTIVATION_PASSWORD);
    EXPECT_EQ(mintOnlineActivation(sv, SERIAL, std::string(4097, 'p'), ENTROPY).code,
              VTKC_ERR_ACTIVATION_PASSWORD);
    EXPECT_EQ(mintOnlineActivation(sv, SERIAL, std::string(4096, 'p'), ENTROPY).code, 0);
    // A copy, so that nothing but the byte changed next differs from the vector accepted above.
    Vector broken = sv;
    broken[24] = 1; // minimum password length 1
    EXPECT_EQ(mintOfflineActivation(broken, SERIAL, ENTROPY).code, VTKC_ERR_SV_MIN_PASSWORD);
    EXPECT_EQ(mintOnlineActivation(broken, SERIAL, ACTIVATION_PASSWORD, ENTROPY).code,
              VTKC_ERR_SV_MIN_PASSWORD);
}

// The activation data's serial is the ASCII code of each digit in hexadecimal, and its SV
// carries the static secret enciphered, never in clear.
TEST(OnlineActivation, DataCarriesTheSerialAsAsciiAndHidesTheStaticSecret) {
    Vector sv = demoVector(0xE2, true);
    OnlineActivation minted = mintOnlineActivation(sv, "1234567", ACTIVATION_PASSWORD, ENTROPY);
    ASSERT_EQ(minted.code, 0);
    // The first 112 characters are the vector in hexadecimal, followed by 14 for the serial.
    // Checking the total first also keeps substr from throwing on data that is too short.
    ASSERT_EQ(minted.activationData.size(), 166u);
    EXPECT_EQ(minted.activationData.substr(112, 14), "31323334353637");
    std::string svText = toHex(sv);
    // Three slices cover the vector: characters 0 to 9 and 42 to 111 must be unchanged, while the
    // 32 from position 10, the 16 bytes of the static secret, must differ.
    EXPECT_EQ(minted.activationData.substr(0, 10), svText.substr(0, 10));
    EXPECT_NE(minted.activationData.substr(10, 32), svText.substr(10, 32));
    EXPECT_EQ(minted.activationData.substr(42, 70), svText.substr(42, 70));

    // A wrong activation password deciphers another static secret: the code is rejected.
    Token token;
    // The wrong password is not reported as such: the call fails with the same error as a mistyped
    // code, so a caller can't tell the two apart.
    EXPECT_EQ(VTKC_ActivateOnline(minted.activationData.c_str(), "wrong", testing::TOKEN_PASSWORD,
                                  nullptr, token.sv.data(), token.dv.data()),
              VTKC_ERR_CODE_REJECTED);
}

} // namespace
} // namespace velotrix::provider
