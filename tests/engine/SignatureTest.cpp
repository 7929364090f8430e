// Signatures of application 2: validation of the data fields in every field format, the field
// encodings and concatenation against the reference model, CBC-MAC chains computed straight
// from the oracle, and the refusal of concatenated input that does not fit the stream.

#include "oracle.h"
#include "response_model.h"
#include "token_oracle.h"
#include "token_records.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <vtkc/vtkc.h>

namespace vtest {
namespace {

using namespace flag;

// Key for sealing the token; sign passes the matching key text from the sealed token to each call.
constexpr Key16 kPasswordKey = {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18,
                                0x29, 0x3A, 0x4B, 0x5C, 0x6D, 0x7E, 0x8F, 0x90};
// Secret that signs the fields. The chain tests encrypt with its first half directly, so they
// reach the expected value without the model.
constexpr Key16 kTokenSecret = {0x8C, 0x3F, 0x02, 0x77, 0xD9, 0x1A, 0x64, 0xB5,
                                0x40, 0xEE, 0x13, 0x9B, 0x26, 0xC1, 0x58, 0x7D};
// Both challenge flags together, as most cases need them. The cases chal1_only and chal2_only set
// them one at a time.
constexpr uint32_t kChallenge = kChal1 | kChal2;

// Eight 20-byte field slots; a field given as a full 20-byte string has no terminator.
struct Fields {
    // Zeroed at the start, so a shorter text ends with a zero byte and a slot that receives no
    // text counts as an empty field.
    char slots[VTKC_FIELD_COUNT][VTKC_FIELD_SIZE] = {};
};

// Fills the slots in order. Texts beyond the eighth are dropped and longer ones are cut at 20
// bytes, so the copy stays inside the array. memcpy is used on purpose: a text of exactly 20
// characters fills its slot and leaves no room for a terminator, which one validation case depends
// on.
Fields makeFields(const std::vector<std::string>& texts) {
    Fields fields;
    for (std::size_t i = 0; i < texts.size() && i < VTKC_FIELD_COUNT; ++i) {
        std::memcpy(fields.slots[i], texts[i].data(),
                    std::min<std::size_t>(texts[i].size(), VTKC_FIELD_SIZE));
    }
    return fields;
}

// Gives the model the same texts as strings, with empty strings for the fields that are missing.
std::array<std::string, 8> modelFields(const std::vector<std::string>& texts) {
    std::array<std::string, 8> out{};
    for (std::size_t i = 0; i < texts.size() && i < 8; ++i) {
        out[i] = texts[i];
    }
    return out;
}

// The two counters differ widely, so taking the wrong one is visible: application 2 must go from
// 41 to 42 while application 1 stays at 1000. The 41 is repeated in expectedFor and has to be
// changed in both places.
model::SealedToken signatureToken(const AppBlock& app, uint8_t fieldCount, uint8_t state = 1) {
    StaticVectorFields svFields;
    svFields.app2 = app;
    svFields.dataFieldCount = fieldCount;
    DynamicVectorFields dvFields;
    dvFields.state = state;
    dvFields.tokenSecret = kTokenSecret;
    dvFields.app1Counter = 1000;
    dvFields.app2Counter = 41;
    return model::sealToken(svFields, dvFields, kPasswordKey);
}

struct Outcome {
    int code;
    std::string response;
    std::string host;
    Record sv;
    Record dv;
};

// Signs copies of the records, so the token keeps the state from before the call. The time shift
// is 0 and no clock is set, which is enough because none of the cases here uses the time flag; a
// case with kTime would need a FixedClock.
Outcome sign(const model::SealedToken& token, const Fields& fields) {
    Outcome run{0, {}, {}, token.sv, token.dv};
    char response[VTKC_RESPONSE_CAPACITY] = {};
    char host[VTKC_HOST_CODE_CAPACITY] = {};
    run.code = VTKC_GenerateSignature(run.sv.data(), run.dv.data(), fields.slots,
                                      token.keyText.c_str(), 0, response, host);
    run.response = response;
    run.host = host;
    return run;
}

// Passes the stored counter 41 that signatureToken seals. The time inputs keep their defaults,
// since no case in these tests has the time flag set.
model::Expected expectedFor(const AppBlock& app, uint8_t fieldCount,
                            const std::vector<std::string>& texts) {
    model::ComputationInput input;
    input.tokenSecret = kTokenSecret;
    input.storedCounter = 41;
    input.fields = modelFields(texts);
    return model::expectedComputation(model::appParams(app, fieldCount), input);
}

// Patches a copy of the record at the application 2 counter, so that one comparison covers both
// the new counter and the bytes that must stay the same, including the application 1 counter.
Record withApp2Counter(Record dvRecord, uint32_t counter) {
    putBe32(&dvRecord[dv::kApp2Counter], counter);
    return dvRecord;
}

// ---- Field validation --------------------------------------------------------------------------

struct ValidationCase {
    const char* name;
    uint32_t fieldFlags; // format and concatenation
    // Stored in the token and independent of how many texts follow: it may be larger than the
    // eight slots, or smaller than the number of slots filled.
    uint8_t fieldCount;
    std::vector<std::string> fields;
    // Return code written out as a number: 0 for accepted fields, -102 for a field that is too
    // long, -107 for a field count above eight, -108 for a character the format does not allow.
    int expected;
};

std::ostream& operator<<(std::ostream& os, const ValidationCase& c) {
    return os << c.name;
}

class FieldValidation : public testing::TestWithParam<ValidationCase> {};

TEST_P(FieldValidation, RefusesBadFieldsWithRecordsUnchangedAndNeverTouchesTheCallersFields) {
    const ValidationCase& c = GetParam();
    // Flags shared by all cases; the case adds its format and, where needed, concatenation. The
    // event flag is set so that an accepted signature changes the counter and a refused one can be
    // seen to leave it alone.
    const AppBlock app{.flags = kChallenge | kEvent | kIvL | padNibble(0xA) | c.fieldFlags,
                       .responseLength = 8};
    const model::SealedToken token = signatureToken(app, c.fieldCount);
    const Fields fields = makeFields(c.fields);
    // Taken before the call for a byte-by-byte comparison of all slots. It matters most for
    // lower-case input such as 12ab, which is signed as upper case without being changed in the
    // caller's memory.
    const Fields before = fields;
    const Outcome run = sign(token, fields);
    EXPECT_EQ(run.code, c.expected);
    EXPECT_EQ(std::memcmp(fields.slots, before.slots, sizeof fields.slots), 0);
    EXPECT_EQ(run.sv, token.sv);
    if (c.expected == 0) {
        EXPECT_EQ(run.response, expectedFor(app, c.fieldCount, c.fields).response);
        EXPECT_EQ(run.dv, withApp2Counter(token.dv, 42));
    } else {
        // Validation comes before the counter is stored, so the dynamic vector has to be identical
        // after a refusal. A failed final length check is different: there the counter has already
        // moved.
        EXPECT_EQ(run.dv, token.dv);
    }
}

// Exactly as long as a slot, so makeFields leaves no zero byte behind it. The length check has to
// stop within the slot instead of searching for a terminator in the next one.
const std::string kTwentyCharacters = "0123456789ABCDEF0123";

// Sixteen characters are the longest field accepted; the seventeenth gives -102. Validation goes
// on past an empty field and past one that starts with a space, so a bad third field is still
// refused although signing would end before reaching it. Slots beyond the field count are not
// checked, nor are characters after a space inside a field, which is why "12 G-" passes.
// Concatenation lifts the hexadecimal rule: G is then accepted under format 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldValidation,
    testing::Values(
        ValidationCase{"lower_case_hex_upper_cased_format_0", chalFormat(0), 1, {"12ab"}, 0},
        ValidationCase{"letter_G_format_0", chalFormat(0), 1, {"G"}, -108},
        ValidationCase{"lower_g_format_0", chalFormat(0), 1, {"g"}, -108},
        ValidationCase{"letter_G_format_3", chalFormat(3), 1, {"12G"}, -108},
        ValidationCase{"letter_G_format_1", chalFormat(1), 1, {"G"}, 0},
        ValidationCase{"letter_G_format_2", chalFormat(2), 1, {"XYZG"}, 0},
        ValidationCase{"letter_G_concatenated_format_0", chalFormat(0) | kConcat, 1, {"G"}, 0},
        ValidationCase{"hyphen_format_1", chalFormat(1), 1, {"AB-C"}, -108},
        ValidationCase{"eight_bit_character_format_2", chalFormat(2), 1, {"AB\xE9"}, -108},
        ValidationCase{"sixteen_hex_digits", chalFormat(0), 1, {"0123456789abcdef"}, 0},
        ValidationCase{
            "seventeen_characters_format_0", chalFormat(0), 1, {"0123456789ABCDEF0"}, -102},
        ValidationCase{
            "seventeen_characters_format_1", chalFormat(1), 1, {"ABCDEFGHIJKLMNOPQ"}, -102},
        ValidationCase{"no_terminator_in_the_slot", chalFormat(0), 1, {kTwentyCharacters}, -102},
        ValidationCase{"field_count_9", chalFormat(0), 9, {"12"}, -107},
        ValidationCase{"bad_field_after_an_empty_one", chalFormat(0), 3, {"123", "", "G"}, -108},
        ValidationCase{"bad_field_after_one_starting_with_space",
                       chalFormat(0),
                       3,
                       {"123", " 456", "G"},
                       -108},
        ValidationCase{"bad_second_field", chalFormat(1), 2, {"OK", "NOT-OK"}, -108},
        ValidationCase{"too_long_last_field",
                       chalFormat(0),
                       8,
                       {"1", "2", "3", "4", "5", "6", "7", "0123456789ABCDEF01"},
                       -102},
        ValidationCase{"bad_field_beyond_field_count_ignored", chalFormat(0), 1, {"123", "G"}, 0},
        ValidationCase{"empty_field", chalFormat(0), 1, {""}, 0},
        ValidationCase{"space_ends_a_field", chalFormat(0), 1, {"12 G-"}, 0}),
    [](const testing::TestParamInfo<ValidationCase>& p) { return p.param.name; });

// ---- Signatures against the reference model ----------------------------------------------------

struct SignatureCase {
    const char* name;
    AppBlock app;
    // Count sealed into the token. With 0 the texts in the slots play no part in the signature.
    uint8_t fieldCount;
    std::vector<std::string> fields;
};

std::ostream& operator<<(std::ostream& os, const SignatureCase& c) {
    return os << c.name;
}

class SignatureValues : public testing::TestWithParam<SignatureCase> {};

// Unlike the tests of application 1, this one compares response and host code for the failing case
// too, so engine and model must also agree on what the buffers hold after an error. The counter is
// expected to move even then.
TEST_P(SignatureValues, MatchesTheReferenceComputationAndCountsApplication2) {
    const SignatureCase& c = GetParam();
    const model::SealedToken token = signatureToken(c.app, c.fieldCount);
    const Outcome run = sign(token, makeFields(c.fields));
    const model::Expected expected = expectedFor(c.app, c.fieldCount, c.fields);
    ASSERT_EQ(run.code, expected.code);
    EXPECT_EQ(run.response, expected.response);
    EXPECT_EQ(run.host, expected.host);
    EXPECT_EQ(run.sv, token.sv);
    EXPECT_EQ(run.dv, withApp2Counter(token.dv, expected.counterAfter));
}

// Base flags of the signature cases: both challenge flags and the event counter.
constexpr uint32_t kSigned = kChallenge | kEvent | kIvL;

// The carry case joins fields of 11, 5, 14 and 3 characters with one separator byte between them,
// 36 bytes in all, so block borders fall inside fields. The 72-byte case is four fields of 16 and
// one of 8, the largest input that still fits; one byte more is refused in SignatureOverflow. The
// two "stops" cases show that a blank field ends the signed input even if the field count is
// higher.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignatureValues,
    testing::Values(
        SignatureCase{"format_0_left_aligned",
                      {.flags = kSigned | chalFormat(0) | padNibble(0xA), .responseLength = 8},
                      1,
                      {"12ab"}},
        SignatureCase{"format_3_right_aligned",
                      {.flags = kSigned | chalFormat(3) | padNibble(0x5), .responseLength = 8},
                      1,
                      {"12AB"}},
        SignatureCase{"format_1_six_bit",
                      {.flags = kSigned | chalFormat(1) | padNibble(0x3), .responseLength = 8},
                      1,
                      {"HELLO"}},
        SignatureCase{"format_2_six_bit",
                      {.flags = kSigned | chalFormat(2) | padNibble(0x3), .responseLength = 8},
                      1,
                      {"HELLO"}},
        SignatureCase{"format_1_uses_eight_characters",
                      {.flags = kSigned | chalFormat(1), .responseLength = 8},
                      1,
                      {"ABCDEFGHIJKL"}},
        SignatureCase{"two_fields",
                      {.flags = kSigned | chalFormat(0) | padNibble(0xF), .responseLength = 8},
                      2,
                      {"1234", "5678"}},
        SignatureCase{"eight_fields",
                      {.flags = kSigned | chalFormat(0), .responseLength = 10, .outputEncoding = 1},
                      8,
                      {"1", "22", "333", "4444", "55555", "666666", "7777777", "88888888"}},
        SignatureCase{"chal1_only",
                      {.flags = kChal1 | kEvent | kIvL | chalFormat(0), .responseLength = 8},
                      1,
                      {"1234567890ABCDEF"}},
        SignatureCase{"chal2_only",
                      {.flags = kChal2 | kEvent | kIvL | chalFormat(0), .responseLength = 8},
                      1,
                      {"1234567890ABCDEF"}},
        SignatureCase{"stops_at_an_empty_field",
                      {.flags = kSigned | chalFormat(0), .responseLength = 8},
                      3,
                      {"123", "", "456"}},
        SignatureCase{"stops_at_a_field_starting_with_space",
                      {.flags = kSigned | chalFormat(0), .responseLength = 8},
                      2,
                      {"123", " 456"}},
        SignatureCase{
            "concatenated_with_separator_2",
            {.flags = kSigned | kConcat | chalSeparator(2) | padNibble(0x7), .responseLength = 8},
            2,
            {"ABC", "DEFGH"}},
        SignatureCase{"concatenated_carry_across_fields",
                      {.flags = kSigned | kConcat | chalSeparator(1), .responseLength = 8},
                      4,
                      {"ABCDEFGHIJK", "LMNOP", "QRSTUVWXYZ0123", "456"}},
        SignatureCase{"concatenated_exactly_72_bytes",
                      {.flags = kSigned | kConcat, .responseLength = 8},
                      5,
                      {"0123456789ABCDEF", "GHIJKLMNOPQRSTUV", "WXYZ0123456789AB",
                       "CDEFGHIJKLMNOPQR", "STUVWXYZ"}},
        SignatureCase{"concatenated_empty_first_field",
                      {.flags = kSigned | kConcat, .responseLength = 8},
                      1,
                      {""}},
        SignatureCase{"field_count_zero",
                      {.flags = kSigned | chalFormat(0), .responseLength = 8},
                      0,
                      {"1234"}},
        SignatureCase{"hmac_with_a_field",
                      {.flags = kSigned | kOath | chalFormat(0) | padNibble(0xF),
                       .responseLength = 8,
                       .outputEncoding = 2},
                      1,
                      {"12345678"}},
        SignatureCase{"aes_two_fields",
                      {.flags = kSigned | kAes | chalFormat(1), .responseLength = 10},
                      2,
                      {"PAYEE", "10000"}},
        SignatureCase{"host_code_and_double_length",
                      {.flags = kSigned | chalFormat(0),
                       .doubleLengthKey = 1,
                       .responseLength = 6,
                       .hostLength = 4},
                      1,
                      {"42"}},
        SignatureCase{"response_16_host_5_fails_5012",
                      {.flags = kSigned | chalFormat(0), .responseLength = 0, .hostLength = 5},
                      1,
                      {"42"}}),
    [](const testing::TestParamInfo<SignatureCase>& p) { return p.param.name; });

// ---- CBC-MAC chains computed straight from the oracle ----------------------------------------
// Hexadecimal output of 16 characters without counter or time: the response is the MAC.

Block des(const Block& in) {
    // Encrypts one block under the first half of the secret. It matches the engine as long as the
    // application uses single DES and no double-length key, which holds for the chain tests below.
    return oracle::desEncrypt(oracle::firstHalf(kTokenSecret), in);
}

// Copies up to eight bytes and leaves the rest zero. It takes a string with its length, so zero
// bytes within the text survive.
Block blockOf(const std::string& bytes) {
    Block b{};
    std::memcpy(b.data(), bytes.data(), std::min<std::size_t>(bytes.size(), 8));
    return b;
}

TEST(SignatureChain, ConcatenatedFieldsWithSeparatorFormTheExpectedBlocks) {
    // Neither event nor time is set, so no digit overwrites the MAC and all 16 hexadecimal
    // characters can be compared.
    const uint32_t flags = kChallenge | kConcat | chalSeparator(2) | padNibble(0x7);
    const AppBlock app{.flags = flags, .responseLength = 0, .outputEncoding = 1};
    const model::SealedToken token = signatureToken(app, 2);
    const Outcome run = sign(token, makeFields({"ABC", "DEFGH"}));
    ASSERT_EQ(run.code, 0);
    // Padding byte: bits 16-19 of the flags (CHAL2, CHAL1, format 0 = 3) then N = 7.
    const auto pad = static_cast<char>(0x37);
    // The explicit length 8 keeps the two separator bytes; without it the string would end at the
    // first zero. The first block is full after DEF, so GH moves to the second, where six padding
    // bytes follow. No separator comes after the last field.
    const Block first = blockOf(std::string("ABC\0\0DEF", 8));
    const Block second = blockOf(std::string("GH") + std::string(6, pad));
    // CBC chaining by hand: the first block is encrypted as it is, the result is combined with the
    // second by XOR, and the sum is encrypted again.
    EXPECT_EQ(run.response, toHex(des(oracle::xorBlocks(des(first), second))));
}

TEST(SignatureChain, FieldCountZeroGivesTheSingleInputBlock) {
    const AppBlock app{.flags = kChal1 | chalFormat(0), .responseLength = 0, .outputEncoding = 1};
    // The slot holds 1234, but a count of 0 keeps it out of the computation. What remains is the
    // initial input block, all zeros as there is no counter or time.
    const model::SealedToken token = signatureToken(app, 0);
    const Outcome run = sign(token, makeFields({"1234"}));
    ASSERT_EQ(run.code, 0);
    EXPECT_EQ(run.response, toHex(des(Block{})));
}

TEST(SignatureChain, ConcatenatedEmptyFirstFieldGivesTheSingleInputBlock) {
    const AppBlock app{.flags = kChallenge | kConcat, .responseLength = 0, .outputEncoding = 1};
    const model::SealedToken token = signatureToken(app, 2);
    // The second set has a field that starts with a space, which counts as blank. In both sets
    // nothing is appended, not even padding: padding bytes would be 0x30 with these flags and
    // would give another MAC than the zero block.
    for (const std::vector<std::string>& texts :
         {std::vector<std::string>{""}, std::vector<std::string>{"", " X"}}) {
        const Outcome run = sign(token, makeFields(texts));
        ASSERT_EQ(run.code, 0);
        EXPECT_EQ(run.response, toHex(des(Block{})));
    }
}

TEST(SignatureChain, HexadecimalFieldIsPackedWithThePaddingNibble) {
    const AppBlock app{.flags = kChallenge | chalFormat(0) | padNibble(0xC),
                       .responseLength = 0,
                       .outputEncoding = 1};
    const model::SealedToken token = signatureToken(app, 1);
    const Outcome run = sign(token, makeFields({"12ab"}));
    ASSERT_EQ(run.code, 0);
    // Two digits share a byte and lower case is packed like upper case: 12ab gives 12 AB, and the
    // nibble C fills the other six bytes. A single field goes into the first block, so there is
    // just one encryption.
    EXPECT_EQ(run.response, toHex(des({0x12, 0xAB, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC})));
}

TEST(SignatureChain, EveryFurtherFieldAddsOneBlock) {
    const AppBlock app{.flags = kChallenge | chalFormat(1) | padNibble(0x2),
                       .responseLength = 0,
                       .outputEncoding = 1};
    const model::SealedToken token = signatureToken(app, 2);
    const Outcome run = sign(token, makeFields({"AB", "Z"}));
    ASSERT_EQ(run.code, 0);
    // Format 1 uses one byte per character and keeps its low six bits: A (0x41) gives 0x01, B
    // gives 0x02 and Z (0x5A) gives 0x1A. The padding nibble 2 is doubled to 0x22 for the unused
    // bytes.
    const Block first = {'A' & 0x3F, 'B' & 0x3F, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22};
    const Block second = {'Z' & 0x3F, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22};
    EXPECT_EQ(run.response, toHex(des(oracle::xorBlocks(des(first), second))));
}

// ---- Concatenated input beyond the stream ------------------------------------------------------

TEST(SignatureOverflow, ConcatenatedFieldsNeedingMoreThan72BytesAreRefused) {
    const AppBlock app{.flags = kSigned | kConcat | chalSeparator(3), .responseLength = 8};
    // Eight fields of 16 characters need 128 bytes, and 149 with three separator bytes in each of
    // the seven gaps. Both are far beyond the stream, in contrast to the next set, which exceeds
    // it by one byte.
    const std::vector<std::string> sixteen(8, "0123456789ABCDEF");
    const std::vector<std::string> seventyThree = {"0123456789ABCDEF", "GHIJKLMNOPQRSTUV",
                                                   "WXYZ0123456789AB", "CDEFGHIJKLMNOPQR",
                                                   "STUVWXYZ1"};
    const AppBlock noSeparator{.flags = kSigned | kConcat, .responseLength = 8};
    // Signs the same 72 bytes that are accepted without kOath. Here they are refused, because the
    // block placed in front for the HMAC takes up part of the stream.
    const AppBlock hmac{.flags = kSigned | kConcat | kOath, .responseLength = 8};
    const std::vector<std::string> seventyTwo = {
        "0123456789ABCDEF", "GHIJKLMNOPQRSTUV", "WXYZ0123456789AB", "CDEFGHIJKLMNOPQR", "STUVWXYZ"};
    struct Case {
        const char* name;
        AppBlock app;
        // Refers to the vectors above instead of copying them, so they must outlive the table of
        // cases.
        const std::vector<std::string>& fields;
    };
    const Case cases[] = {{"eight_fields_of_16", app, sixteen},
                          {"eight_fields_of_16_no_separator", noSeparator, sixteen},
                          {"seventy_three_bytes", noSeparator, seventyThree},
                          {"seventy_two_bytes_after_the_hmac_block", hmac, seventyTwo}};
    for (const Case& c : cases) {
        const auto count = static_cast<uint8_t>(c.fields.size());
        const model::SealedToken token = signatureToken(c.app, count);
        const Outcome run = sign(token, makeFields(c.fields));
        EXPECT_EQ(run.code, VTKC_ERR_CHALLENGE_OVERFLOW) << c.name;
        // The model has to refuse the input as well; otherwise the two could disagree about the
        // limit and the engine's code alone would not show it.
        EXPECT_EQ(expectedFor(c.app, count, c.fields).code, VTKC_ERR_CHALLENGE_OVERFLOW) << c.name;
        // The overflow is found before the counter is stored, so the counter stays at 41, unlike
        // after a failed final length check.
        EXPECT_EQ(run.dv, token.dv) << c.name;
        EXPECT_EQ(run.sv, token.sv) << c.name;
    }
}

// ---- Other failures ----------------------------------------------------------------------------

TEST(SignatureFailures, TokenNotActivatedIsRefused) {
    const AppBlock app{.flags = kSigned | chalFormat(0), .responseLength = 8};
    // The last argument is the state: 0 for a token that is not activated. Fields and key text are
    // valid, so the state is the one reason left for the refusal.
    const model::SealedToken token = signatureToken(app, 1, 0);
    const Outcome run = sign(token, makeFields({"12"}));
    EXPECT_EQ(run.code, VTKC_ERR_NOT_ACTIVATED);
    EXPECT_EQ(run.dv, token.dv);
}

TEST(SignatureFailures, MalformedKeyTextIsRefused) {
    const AppBlock app{.flags = kSigned | chalFormat(0), .responseLength = 8};
    const model::SealedToken token = signatureToken(app, 1);
    // Makes the call directly because sign always passes the token's own key text. The records are
    // copied by hand for the same reason as in sign: the token must remain as the reference.
    Record sv = token.sv;
    Record dv = token.dv;
    const Fields fields = makeFields({"12"});
    char response[VTKC_RESPONSE_CAPACITY] = {};
    char host[VTKC_HOST_CODE_CAPACITY] = {};
    std::string lower = token.keyText;
    // A lower-case c is a hexadecimal digit, yet key texts accept upper case alone. Data fields
    // are more lenient and convert lower case.
    lower[1] = 'c';
    EXPECT_EQ(VTKC_GenerateSignature(sv.data(), dv.data(), fields.slots, lower.c_str(), 0, response,
                                     host),
              VTKC_ERR_KEY_TEXT);
    EXPECT_EQ(sv, token.sv);
    EXPECT_EQ(dv, token.dv);
}

} // namespace
} // namespace vtest
