// One-time passwords of application 1: the flag sets of the pipeline against the reference
// model, the published constructions (HOTP/TOTP) straight from the oracle, counters, the final
// length checks and the failures that must leave the records as they were.

#include "fixed_clock.h"
#include "oracle.h"
#include "response_model.h"
#include "token_oracle.h"
#include "token_records.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vtkc/vtkc.h>

namespace vtest {
namespace {

// Goes to model::sealToken as the key the token is sealed with. It differs from kTokenSecret, so
// the text form of the secret can later serve as a well-formed key text that is nevertheless the
// wrong one.
constexpr Key16 kPasswordKey = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
// The secret sealed into the token and also handed to the model, so both sides compute under the
// same key. Single DES uses its first half, MAC algorithm 3 both halves, and the HMAC tests the 16
// bytes behind four zeros.
constexpr Key16 kTokenSecret = {0x2B, 0x7E, 0x15, 0x16, 0x28, 0xAE, 0xD2, 0xA6,
                                0xAB, 0xF7, 0x15, 0x88, 0x09, 0xCF, 0x4F, 0x3C};

// Builds a sealed token whose application 1 holds the given settings and counter. The application
// 2 counter gets the unrelated value 0xCAFE, so a call that writes to the wrong counter shows up
// when the whole dynamic vector is compared. State 1 is an activated token, state 0 one that is
// not.
model::SealedToken responseToken(const AppBlock& app, uint32_t storedCounter, uint8_t state = 1) {
    StaticVectorFields svFields;
    svFields.app1 = app;
    DynamicVectorFields dvFields;
    dvFields.state = state;
    dvFields.tokenSecret = kTokenSecret;
    dvFields.app1Counter = storedCounter;
    dvFields.app2Counter = 0xCAFE;
    return model::sealToken(svFields, dvFields, kPasswordKey);
}

// Result of one call together with the two records as the call left them. Tests compare these
// records with those in the token, which stay as they were before the call.
struct Outcome {
    int code;
    std::string response;
    std::string host;
    Record sv;
    Record dv;
};

// Runs the call on copies of the records, so one token can serve several calls and still be the
// reference afterwards. The key text is a plain pointer because one test passes null. Both buffers
// start zeroed: if the call writes nothing to them, the strings come out empty instead of holding
// stray bytes.
Outcome generate(const model::SealedToken& token, int32_t timeShift, const char* keyText) {
    Outcome run{0, {}, {}, token.sv, token.dv};
    char response[VTKC_RESPONSE_CAPACITY] = {};
    char host[VTKC_HOST_CODE_CAPACITY] = {};
    run.code =
        VTKC_GenerateResponse(run.sv.data(), run.dv.data(), keyText, timeShift, response, host);
    run.response = response;
    run.host = host;
    return run;
}

// The same instant the fixtures give to their FixedClock. The two must stay equal, or the model
// would count time steps from another moment than the one set for the engine.
int32_t now() {
    return FixedClock::secondsOf(kOctober2009);
}

// Computes the reference result from the same settings, secret, counter and clock as responseToken
// and generate. The 0 passed to appParams is the number of data fields, as application 1 signs
// none.
model::Expected expectedFor(const AppBlock& app, uint32_t storedCounter, int32_t timeShift) {
    model::ComputationInput input;
    input.tokenSecret = kTokenSecret;
    input.storedCounter = storedCounter;
    input.now = now();
    input.timeShift = timeShift;
    return model::expectedComputation(model::appParams(app, 0), input);
}

// Takes the record by value and patches the copy, so the caller's record stays intact. Comparing
// the result with the record after a call proves two things at once: the counter has the expected
// big-endian value and no other byte moved.
Record withCounter(Record dvRecord, uint32_t counter) {
    putBe32(&dvRecord[dv::kApp1Counter], counter);
    return dvRecord;
}

class ResponseTest : public testing::Test {
protected:
    // GoogleTest creates a new fixture object for each test, so the clock exists before the test
    // body starts and lasts until it ends. Tests with time flags rely on this for repeatable
    // digits.
    FixedClock clock{kOctober2009};
};

// ---- Flag sets against the reference model ----------------------------------------------------

struct FlagCase {
    // Also becomes the last part of the test's name, so it has to be unique within the suite and
    // made of letters, digits and underscores.
    const char* name;
    AppBlock app;
    // Counter in the record before the call. With kEvent set the computation uses this value plus
    // one: 41 stored means 42 used and 42 written back.
    uint32_t storedCounter;
    // Seconds added to the clock before the time counter is formed; negative values go back, so
    // -3600 is one hour earlier.
    int32_t timeShift;
};

// Lets GoogleTest print the case name when a test fails; without it the parameter would be shown
// as raw bytes.
std::ostream& operator<<(std::ostream& os, const FlagCase& c) {
    return os << c.name;
}

class ResponseFlags : public testing::TestWithParam<FlagCase> {
protected:
    // The parameterized tests do not derive from ResponseTest and therefore need a clock of their
    // own, set to the same instant that now() returns.
    FixedClock clock{kOctober2009};
};

// The code is asserted first because the texts are compared just for successful cases. The record
// checks at the end run for failing cases too: a failed final length check still has to leave the
// counter at the model's counterAfter, while the static vector must not change at all.
TEST_P(ResponseFlags, MatchesTheReferenceComputationAndStoresOnlyTheCounter) {
    const FlagCase& c = GetParam();
    const model::SealedToken token = responseToken(c.app, c.storedCounter);
    const Outcome run = generate(token, c.timeShift, token.keyText.c_str());
    const model::Expected expected = expectedFor(c.app, c.storedCounter, c.timeShift);
    ASSERT_EQ(run.code, expected.code);
    if (expected.code == 0) {
        EXPECT_EQ(run.response, expected.response);
        EXPECT_EQ(run.host, expected.host);
    }
    EXPECT_EQ(run.sv, token.sv);
    EXPECT_EQ(run.dv, withCounter(token.dv, expected.counterAfter));
}

using namespace flag;

// Most cases vary the base set kEvent | kIvL with eight characters and a stored counter of 41. A
// responseLength of 0 stands for 16 characters. Encoding 1 is hexadecimal, 2 decimal of halves,
// and 0 or an unknown value such as 7 plain decimal. The error numbers in some names are labels:
// the expected code comes from the model. Designated initializers must follow the order in which
// AppBlock declares its members, so a new setting goes in its declared place.
INSTANTIATE_TEST_SUITE_P(
    Sets, ResponseFlags,
    testing::Values(
        FlagCase{"des_event", {.flags = kEvent | kIvL, .responseLength = 8}, 41, 0},
        FlagCase{"des_event_final_des",
                 {.flags = kEvent | kIvL | kFinalDes, .responseLength = 8},
                 41,
                 0},
        FlagCase{"des_event_double_length",
                 {.flags = kEvent | kIvL, .doubleLengthKey = 1, .responseLength = 8},
                 41,
                 0},
        FlagCase{"tdes_event",
                 {.flags = kEvent | kIvL | kTdes, .doubleLengthKey = 1, .responseLength = 8},
                 41,
                 0},
        FlagCase{"tdes_ignores_final_des",
                 {.flags = kEvent | kIvL | kTdes | kFinalDes, .responseLength = 8},
                 41,
                 0},
        FlagCase{"aes_event", {.flags = kEvent | kIvL | kAes, .responseLength = 10}, 41, 0},
        FlagCase{"oath_event_decimal_halves",
                 {.flags = kOath | kEvent | kIvL, .responseLength = 6, .outputEncoding = 2},
                 41,
                 0},
        FlagCase{"oath_event_decimal", {.flags = kOath | kEvent | kIvL, .responseLength = 8}, 7, 0},
        FlagCase{"oath_time_30s",
                 {.flags = kOath | kTime | timeShift(9), .responseLength = 8, .outputEncoding = 2},
                 0,
                 0},
        FlagCase{"oath_time_64s",
                 {.flags = kOath | kTime | timeShift(3), .responseLength = 8, .outputEncoding = 2},
                 0,
                 0},
        FlagCase{"des_time_shift_2_one_hour_back",
                 {.flags = kTime | timeShift(2), .responseLength = 8},
                 41,
                 -3600},
        FlagCase{"des_time_and_event",
                 {.flags = kTime | kEvent | kIvL | timeShift(4), .responseLength = 8},
                 1000,
                 120},
        FlagCase{"hexadecimal",
                 {.flags = kEvent | kIvL, .responseLength = 12, .outputEncoding = 1},
                 41,
                 0},
        FlagCase{"decimal_halves",
                 {.flags = kEvent | kIvL | kTime, .responseLength = 10, .outputEncoding = 2},
                 41,
                 0},
        FlagCase{"decimal_halves_time_digit",
                 {.flags = kTime | kDecTimeDigit | timeShift(1),
                  .responseLength = 9,
                  .outputEncoding = 2},
                 41,
                 0},
        FlagCase{
            "decimal_halves_event_digit",
            {.flags = kEvent | kIvL | kDecEventDigit, .responseLength = 9, .outputEncoding = 2},
            41,
            0},
        FlagCase{"decimal_halves_both_digits",
                 {.flags = kEvent | kIvL | kTime | kDecEventDigit | kDecTimeDigit,
                  .responseLength = 12,
                  .outputEncoding = 2},
                 99,
                 0},
        FlagCase{"iv_combine_decimal",
                 {.flags = kEvent | kIvL | kIvCombine, .responseLength = 0},
                 0x12345677,
                 0},
        FlagCase{"iv_combine_hexadecimal",
                 {.flags = kEvent | kIvL | kIvCombine, .responseLength = 0, .outputEncoding = 1},
                 0x12345677,
                 0},
        FlagCase{"aut32_exor",
                 {.flags = kEvent | kIvL | kAut32Exor, .responseLength = 8, .outputEncoding = 1},
                 41,
                 0},
        FlagCase{"host_code_case_b",
                 {.flags = kEvent | kIvL, .responseLength = 6, .hostLength = 4},
                 41,
                 0},
        FlagCase{
            "host_code_hexadecimal",
            {.flags = kEvent | kIvL, .responseLength = 5, .hostLength = 10, .outputEncoding = 1},
            41,
            0},
        FlagCase{
            "host_code_decimal_halves",
            {.flags = kEvent | kIvL, .responseLength = 6, .hostLength = 4, .outputEncoding = 2},
            41,
            0},
        FlagCase{"check_character_decimal",
                 {.flags = kEvent | kIvL, .responseLength = 7, .checkDigit = 1},
                 41,
                 0},
        FlagCase{
            "check_character_hexadecimal",
            {.flags = kEvent | kIvL, .responseLength = 9, .checkDigit = 1, .outputEncoding = 1},
            41,
            0},
        FlagCase{"response_of_16", {.flags = kEvent | kIvL, .responseLength = 0}, 41, 0},
        FlagCase{"response_of_16_with_check",
                 {.flags = kEvent | kIvL, .responseLength = 0, .checkDigit = 1},
                 41,
                 0},
        FlagCase{"event_without_iv_l", {.flags = kEvent, .responseLength = 8}, 41, 0},
        FlagCase{"unknown_encoding_byte_is_decimal",
                 {.flags = kEvent | kIvL, .responseLength = 8, .outputEncoding = 7},
                 41,
                 0},
        FlagCase{"counter_wraps", {.flags = kEvent | kIvL, .responseLength = 8}, 0xFFFFFFFF, 0},
        FlagCase{"no_flags", {.flags = 0, .responseLength = 8}, 41, 0},
        // Final length checks: the computation succeeded, so the counter is stored.
        FlagCase{"check_with_host_fails_5013",
                 {.flags = kEvent | kIvL, .responseLength = 6, .hostLength = 4, .checkDigit = 1},
                 41,
                 0},
        FlagCase{"response_16_host_5_fails_5012",
                 {.flags = kEvent | kIvL, .responseLength = 0, .hostLength = 5},
                 41,
                 0},
        FlagCase{"response_16_host_10_fails_5012",
                 {.flags = kEvent | kIvL, .responseLength = 0, .hostLength = 10},
                 41,
                 0},
        FlagCase{"check_byte_2_fails_5011",
                 {.flags = kEvent | kIvL, .responseLength = 8, .checkDigit = 2},
                 41,
                 0}),
    [](const testing::TestParamInfo<FlagCase>& p) { return p.param.name; });

// ---- Properties stated without the model -----------------------------------------------------

TEST_F(ResponseTest, EventCounterIsIncrementedBeforeUseAndItsDigitEndsTheFirstByte) {
    const AppBlock app{.flags = kEvent | kIvL, .responseLength = 8};
    const model::SealedToken token = responseToken(app, 41);
    const Outcome run = generate(token, 0, token.keyText.c_str());
    ASSERT_EQ(run.code, 0);
    ASSERT_EQ(run.response.size(), 8u);
    // Each byte of the result gives two characters, so index 1 is the low half of the first byte.
    // The event digit replaces that half: 42 % 10 = 2. A '1' here would mean that the counter was
    // used before being incremented.
    EXPECT_EQ(run.response[1], '2');
    EXPECT_EQ(getBe32(&run.dv[dv::kApp1Counter]), 42u);
    EXPECT_TRUE(std::all_of(run.response.begin(), run.response.end(),
                            [](char ch) { return ch >= '0' && ch <= '9'; }));
}

TEST_F(ResponseTest, CounterAtTheTopWrapsToZero) {
    const AppBlock app{.flags = kEvent | kIvL, .responseLength = 8};
    // The increment is unsigned 32-bit arithmetic: 0xFFFFFFFF + 1 becomes 0, which is not an
    // error. Both the event digit and the stored counter must show the wrapped value.
    const model::SealedToken token = responseToken(app, 0xFFFFFFFF);
    const Outcome run = generate(token, 0, token.keyText.c_str());
    ASSERT_EQ(run.code, 0);
    EXPECT_EQ(run.response[1], '0');
    EXPECT_EQ(getBe32(&run.dv[dv::kApp1Counter]), 0u);
}

TEST_F(ResponseTest, TimeDigitIsTheShiftedTimeCounterModuloTen) {
    const AppBlock app{.flags = kTime | timeShift(2), .responseLength = 8};
    const model::SealedToken token = responseToken(app, 41);
    const Outcome run = generate(token, -3600, token.keyText.c_str());
    ASSERT_EQ(run.code, 0);
    // Repeats the time counter by hand: the shift is added first, then the seconds are divided by
    // 8 and moved right by 2 bits, which makes steps of 32 seconds. Its last decimal digit sits in
    // the high half of the first byte, hence index 0.
    const uint32_t t = (static_cast<uint32_t>(now() - 3600) / 8) >> 2;
    EXPECT_EQ(run.response[0], static_cast<char>('0' + t % 10));
    EXPECT_EQ(getBe32(&run.dv[dv::kApp1Counter]), 41u); // no event counter in use
}

// HOTP as published, built from the oracle's HMAC-SHA-1 and without the model, so that an error
// shared by model and engine would still be noticed. TOTP uses the same function with a time step
// as the moving factor.
uint32_t hotp(const std::array<uint8_t, 20>& key, uint64_t movingFactor) {
    Block message{};
    for (std::size_t i = 0; i < 8; ++i) {
        // Writes the factor big-endian: i = 0 shifts by 56 and gives the top byte, i = 7 shifts by
        // 0 and gives the lowest. For 42 the message is seven zero bytes and 0x2A.
        message[i] = static_cast<uint8_t>(movingFactor >> (56 - 8 * i));
    }
    const auto mac = oracle::hmacSha1(key, message);
    // The low four bits of the last MAC byte select an offset from 0 to 15. The four bytes read
    // from there end at index 18 at most, inside the 20-byte MAC. Masking the top bit then leaves
    // a 31-bit number.
    const std::size_t offset = mac[19] & 0x0F;
    return getBe32(&mac[offset]) & 0x7FFFFFFFu;
}

// Places the 16-byte secret behind four zero bytes. The position matters: HMAC pads short keys
// with zeros at the end, so zeros in front yield a different MAC from the bare secret.
std::array<uint8_t, 20> oathKey() {
    std::array<uint8_t, 20> key{};
    std::copy(kTokenSecret.begin(), kTokenSecret.end(), key.begin() + 4);
    return key;
}

// Prints the value with ten digits, enough for any 32-bit number, and keeps the last count of them
// with their leading zeros: 12345 with count 6 turns into 0000012345 and then 012345. The count
// must lie between 0 and 10.
std::string digits(uint32_t value, int count) {
    char text[16];
    std::snprintf(text, sizeof text, "%010u", value);
    return std::string(text).substr(static_cast<std::size_t>(10 - count));
}

TEST_F(ResponseTest, HmacWithEventCounterIsHotpOverTheCounterWithTheZeroPrefixedSecret) {
    const AppBlock app{.flags = kOath | kEvent | kIvL, .responseLength = 6, .outputEncoding = 2};
    const model::SealedToken token = responseToken(app, 41);
    const Outcome run = generate(token, 0, token.keyText.c_str());
    ASSERT_EQ(run.code, 0);
    // The factor is 42, not the stored 41, because the event counter moves on before it is used.
    EXPECT_EQ(run.response, digits(hotp(oathKey(), 42), 6));
}

TEST_F(ResponseTest, HmacWithTimeAndShift9IsTotpWithThirtySecondSteps) {
    const AppBlock app{
        .flags = kOath | kTime | timeShift(9), .responseLength = 8, .outputEncoding = 2};
    const model::SealedToken token = responseToken(app, 0);
    // A shift of 30 moves exactly one step ahead and -3600 goes 120 steps back. The token can be
    // reused across the loop because generate works on copies.
    for (const int32_t shift : {0, 30, -3600}) {
        const Outcome run = generate(token, shift, token.keyText.c_str());
        ASSERT_EQ(run.code, 0);
        const uint32_t step = static_cast<uint32_t>(now() + shift) / 30;
        EXPECT_EQ(run.response, digits(hotp(oathKey(), step), 8)) << "shift " << shift;
    }
}

TEST_F(ResponseTest, SingleDesHexadecimalResponseIsTheEncryptionOfTheCounterBlock) {
    const AppBlock app{.flags = kEvent | kIvL, .responseLength = 0, .outputEncoding = 1};
    // Chosen so that the increment carries into another byte: 0x0000FFFF + 1 = 0x00010000. This
    // shows both the carry and the big-endian placement in the input block.
    const model::SealedToken token = responseToken(app, 0x0000FFFF);
    const Outcome run = generate(token, 0, token.keyText.c_str());
    ASSERT_EQ(run.code, 0);
    const Block block = {0x00, 0x01, 0x00, 0x00, 0, 0, 0, 0};
    Block result = oracle::desEncrypt(oracle::firstHalf(kTokenSecret), block);
    // The digit is put in after the encryption, so the expected block needs the same change: 65536
    // % 10 = 6 replaces the low half of the first byte, and the other 15 hexadecimal characters
    // are the plain DES output.
    result[0] = static_cast<uint8_t>((result[0] & 0xF0) | (0x00010000 % 10)); // event digit
    EXPECT_EQ(run.response, toHex(result));
}

TEST_F(ResponseTest, DoubleLengthKeyEndsWithMacAlgorithm3) {
    // With no flags there is neither counter nor time, so the input is a block of zeros and no
    // digit overwrites part of the result. All 16 characters can then be compared with the MAC.
    const AppBlock app{.flags = 0, .doubleLengthKey = 1, .responseLength = 0, .outputEncoding = 1};
    const model::SealedToken token = responseToken(app, 0);
    const Outcome run = generate(token, 0, token.keyText.c_str());
    ASSERT_EQ(run.code, 0);
    const Block k1 = oracle::firstHalf(kTokenSecret);
    const Block k2 = oracle::secondHalf(kTokenSecret);
    // Read from the inside out: encrypt the zero block under the first half, decrypt under the
    // second, encrypt again under the first.
    const Block mac = oracle::desEncrypt(k1, oracle::desDecrypt(k2, oracle::desEncrypt(k1, {})));
    EXPECT_EQ(run.response, toHex(mac));
}

TEST(CheckCharacterModel, DecimalExampleGivesZero) {
    // Ties the model's check character to a fixed value, since the tests below use that function
    // as their expectation.
    EXPECT_EQ(model::checkCharacter("1234", 10), '0');
}

TEST_F(ResponseTest, CheckCharacterCompletesTheResponse) {
    for (const uint8_t encoding : {uint8_t{0}, uint8_t{1}, uint8_t{2}}) {
        const AppBlock app{.flags = kEvent | kIvL,
                           .responseLength = 7,
                           .checkDigit = 1,
                           .outputEncoding = encoding};
        const model::SealedToken token = responseToken(app, 41);
        const Outcome run = generate(token, 0, token.keyText.c_str());
        ASSERT_EQ(run.code, 0);
        ASSERT_EQ(run.response.size(), 8u);
        // The modulus follows the alphabet of the response: 16 for hexadecimal output, 10 for both
        // decimal encodings. The check character is the eighth one and is computed over the seven
        // before it.
        const int modulus = encoding == 1 ? 16 : 10;
        EXPECT_EQ(run.response[7], model::checkCharacter(run.response.substr(0, 7), modulus))
            << "encoding byte " << int{encoding};
    }
}

// Decimal of halves combined by XOR with the counter leaves hexadecimal letters in a response
// whose check character is computed with M = 10.
TEST_F(ResponseTest, CheckCharacterOverLettersUnderModulusTenStaysDefined) {
    const AppBlock app{.flags = kEvent | kIvL | kIvCombine | kDecEventDigit,
                       .responseLength = 0,
                       .checkDigit = 1,
                       .outputEncoding = 2};
    // The counter used is 0xABCDEEEF, whose digits are all letters. Combined with decimal digits
    // by XOR they can give letters again, for example 1 with C gives D.
    const model::SealedToken token = responseToken(app, 0xABCDEEEE);
    const Outcome run = generate(token, 0, token.keyText.c_str());
    ASSERT_EQ(run.code, 0);
    ASSERT_EQ(run.response.size(), 17u);
    const std::string body = run.response.substr(0, 16);
    // Guards the premise of the test: without a letter in the body the check character would be
    // computed over ordinary digits and the case would prove nothing.
    ASSERT_NE(body.find_first_of("ABCDEF"), std::string::npos) << body;
    EXPECT_EQ(run.response[16], model::checkCharacter(body, 10));
    EXPECT_TRUE(run.response[16] >= '0' && run.response[16] <= '9');
}

// ---- Failures ----------------------------------------------------------------------------------

TEST_F(ResponseTest, TokenNotActivatedIsRefusedWithTheDvUnchanged) {
    const AppBlock app{.flags = kEvent | kIvL, .responseLength = 8};
    const model::SealedToken token = responseToken(app, 41, 0);
    const Outcome run = generate(token, 0, token.keyText.c_str());
    EXPECT_EQ(run.code, VTKC_ERR_NOT_ACTIVATED);
    EXPECT_EQ(run.dv, token.dv);
    EXPECT_EQ(run.sv, token.sv);
}

TEST_F(ResponseTest, WrongKeyTextGivesAWrongResponseAndRestoresTheRecordsExactly) {
    // Uses time alone, because an event counter would be written back after success and the
    // dynamic vector could not be compared for exact equality.
    const AppBlock app{.flags = kTime | timeShift(3), .responseLength = 10};
    const model::SealedToken token = responseToken(app, 41);
    const Outcome right = generate(token, 0, token.keyText.c_str());
    // A valid key text of another key. The engine cannot tell and returns 0, so the difference has
    // to show in the response alone. The right response is checked against the model as well, so
    // that the inequality is not met by two wrong answers.
    const std::string wrongKey = model::keyText(kTokenSecret);
    const Outcome wrong = generate(token, 0, wrongKey.c_str());
    ASSERT_EQ(right.code, 0);
    ASSERT_EQ(wrong.code, 0);
    EXPECT_EQ(right.response, expectedFor(app, 41, 0).response);
    EXPECT_NE(wrong.response, right.response);
    EXPECT_EQ(wrong.sv, token.sv);
    EXPECT_EQ(wrong.dv, token.dv);
}

TEST_F(ResponseTest, MalformedKeyTextsAreRefusedWithRecordsUnchanged) {
    const AppBlock app{.flags = kEvent | kIvL, .responseLength = 8};
    const model::SealedToken token = responseToken(app, 41);
    std::string lower = token.keyText;
    lower[0] = 'a';
    // In turn: empty, one character short, one too long, a letter outside hexadecimal, a
    // lower-case digit, and a space that keeps the length at 32. The last three show that the
    // characters are examined and not just counted.
    const std::string bad[] = {"",
                               token.keyText.substr(0, 31),
                               token.keyText + "0",
                               "G" + token.keyText.substr(1),
                               lower,
                               token.keyText.substr(0, 10) + " " + token.keyText.substr(11)};
    for (const std::string& text : bad) {
        const Outcome run = generate(token, 0, text.c_str());
        EXPECT_EQ(run.code, VTKC_ERR_KEY_TEXT) << "'" << text << "'";
        EXPECT_EQ(run.dv, token.dv);
        EXPECT_EQ(run.sv, token.sv);
    }
    // Null needs its own call, as a std::string cannot hold it and c_str() never returns it.
    const Outcome run = generate(token, 0, nullptr);
    EXPECT_EQ(run.code, VTKC_ERR_KEY_TEXT);
    EXPECT_EQ(run.dv, token.dv);
}

} // namespace
} // namespace vtest
