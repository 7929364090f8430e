// Static vector validation, the erase of the error action and the vector text forms.

#include "token_oracle.h"
#include "token_records.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>
#include <vtkc/records.h>
#include <vtkc/vtkc.h>

namespace vtest {
namespace {

// Checks how the engine treats 56-byte vectors: which static vectors it accepts, what an erase
// leaves of a dynamic vector, and how vectors convert to and from hexadecimal text. Validation
// tests start from validSv, overwrite chosen bytes and compare the returned code, where 0 means
// accepted and a negative code belongs to the first check that failed. The text tests pass known
// texts or one pattern record through two readers and a writer. The closing tests derive tries and
// activation from the state and tie the engine's public offsets to those used by the test helpers.
Record validSv() {
    StaticVectorFields fields;
    // Both applications have to be enabled, since the block of a disabled one is not checked: with
    // byte 38 at 0, bad values in bytes 35, 36, 37 and 39 still give 0, and a single-byte case for
    // that block would prove nothing.
    fields.app1.enabled = 1;
    fields.app2.enabled = 1;
    return fields.bytes();
}

// Edits the finished record by offset rather than through the field struct, so a case can set a
// packed byte such as 0x5C (high nibble 5, low nibble 12) in one step.
struct ByteChange {
    std::size_t byte;
    uint8_t value;
};

// Bytes 36 and 45 pack two lengths: the response in the low nibble, the host code in the high one.
// Their sum may reach 16, so 0x6A (6 + 10) passes while 0x7A (7 + 10 = 17) gives -5043 in byte 36.
// A low nibble of 0 is a response of 16 in the case names, and 0xA0 is accepted even though 16 +
// 10 is above that limit.
struct ValidationCase {
    const char* name;
    std::vector<ByteChange> changes;
    int expected;
};

std::ostream& operator<<(std::ostream& os, const ValidationCase& c) {
    return os << c.name;
}

class StaticVectorValidation : public testing::TestWithParam<ValidationCase> {};

// With several bad values, the code comes from the check that runs first. Byte 36 at 0xBC breaks
// both the host limit of 10 and the sum (11 + 12 = 23), and the host code -5045 is returned rather
// than -5043.
TEST_P(StaticVectorValidation, ReturnsTheCodeOfTheFirstFailingCheckAndChangesNothing) {
    Record sv = validSv();
    for (const ByteChange& change : GetParam().changes) {
        sv[change.byte] = change.value;
    }
    // Copied after the changes are applied, so the last comparison also catches an engine that
    // corrects a bad byte instead of just reporting it.
    const Record before = sv;
    EXPECT_EQ(VTKC_CheckStaticVector(sv.data()), GetParam().expected);
    EXPECT_EQ(sv, before);
}

// One byte changed from a valid vector with both applications enabled.
INSTANTIATE_TEST_SUITE_P(
    SingleField, StaticVectorValidation,
    testing::Values(
        ValidationCase{"valid", {}, 0}, ValidationCase{"length_0x37", {{0, 0x37}}, -5062},
        ValidationCase{"length_0", {{0, 0}}, -5062}, ValidationCase{"version_2", {{1, 2}}, -5070},
        ValidationCase{"version_3", {{1, 3}}, 0}, ValidationCase{"version_255", {{1, 255}}, 0},
        ValidationCase{"data_length_142", {{21, 142}}, 0},
        ValidationCase{"data_length_146", {{21, 146}}, 0},
        ValidationCase{"data_length_158", {{21, 158}}, 0},
        ValidationCase{"data_length_166", {{21, 166}}, 0},
        ValidationCase{"data_length_145", {{21, 145}}, -5063},
        ValidationCase{"data_length_0", {{21, 0}}, -5063},
        ValidationCase{"format_D0", {{22, 0xD0}}, 0}, ValidationCase{"format_D2", {{22, 0xD2}}, 0},
        ValidationCase{"format_E0", {{22, 0xE0}}, 0}, ValidationCase{"format_E2", {{22, 0xE2}}, 0},
        ValidationCase{"format_F0", {{22, 0xF0}}, -5029},
        ValidationCase{"format_50", {{22, 0x50}}, -5029},
        ValidationCase{"format_D1", {{22, 0xD1}}, -5029},
        ValidationCase{"check_method_0", {{23, 0}}, 0},
        ValidationCase{"check_method_1", {{23, 1}}, 0},
        ValidationCase{"check_method_15", {{23, 15}}, 0},
        ValidationCase{"check_method_3", {{23, 3}}, -5064},
        ValidationCase{"check_method_14", {{23, 14}}, -5064},
        ValidationCase{"min_password_0", {{24, 0}}, 0},
        ValidationCase{"min_password_1", {{24, 1}}, -5065},
        ValidationCase{"min_password_2", {{24, 2}}, 0},
        ValidationCase{"min_password_32", {{24, 32}}, 0},
        ValidationCase{"min_password_33", {{24, 33}}, -5065},
        ValidationCase{"change_policy_2", {{25, 2}}, 0},
        ValidationCase{"change_policy_3", {{25, 3}}, -5066},
        ValidationCase{"password_tries_9", {{26, 9}}, 0},
        ValidationCase{"password_tries_10", {{26, 10}}, -5067},
        ValidationCase{"secondary_tries_9", {{27, 9}}, 0},
        ValidationCase{"secondary_tries_10", {{27, 10}}, -5068},
        ValidationCase{"secondary_tries_15", {{27, 15}}, 0},
        ValidationCase{"secondary_tries_16", {{27, 16}}, -5068},
        ValidationCase{"display_200", {{28, 200}}, 0},
        ValidationCase{"display_201", {{28, 201}}, -5069},
        ValidationCase{"error_action_2", {{30, 2}}, 0},
        ValidationCase{"error_action_3", {{30, 3}}, -5031},
        ValidationCase{"app1_disabled", {{38, 0}}, 0},
        ValidationCase{"app1_enabled_2", {{38, 2}}, -5056},
        ValidationCase{"app1_double_length_1", {{35, 1}}, 0},
        ValidationCase{"app1_double_length_2", {{35, 2}}, -5041},
        ValidationCase{"app1_response_1", {{36, 0x01}}, -5040},
        ValidationCase{"app1_response_2", {{36, 0x02}}, -5040},
        ValidationCase{"app1_response_3", {{36, 0x03}}, -5040},
        ValidationCase{"app1_response_4", {{36, 0x04}}, 0},
        ValidationCase{"app1_host_10", {{36, 0xA4}}, 0},
        ValidationCase{"app1_host_11", {{36, 0xB4}}, -5045},
        ValidationCase{"app1_response_12_host_5", {{36, 0x5C}}, -5043},
        ValidationCase{"app1_response_10_host_6", {{36, 0x6A}}, 0},
        ValidationCase{"app1_response_10_host_7", {{36, 0x7A}}, -5043},
        ValidationCase{"app1_response_16_host_10", {{36, 0xA0}}, 0},
        ValidationCase{"app1_check_without_host", {{37, 1}}, 0},
        ValidationCase{"app1_check_byte_2_unchecked", {{37, 2}, {36, 0x48}}, 0},
        ValidationCase{"app1_encoding_2", {{39, 2}}, 0},
        ValidationCase{"app1_encoding_3", {{39, 3}}, -5057},
        ValidationCase{"app2_disabled", {{47, 0}}, 0},
        ValidationCase{"app2_enabled_2", {{47, 2}}, -5056},
        ValidationCase{"app2_double_length_2", {{44, 2}}, -5041},
        ValidationCase{"app2_response_1", {{45, 0x01}}, -5050},
        ValidationCase{"app2_response_3", {{45, 0x03}}, -5050},
        ValidationCase{"app2_host_11", {{45, 0xB4}}, -5055},
        ValidationCase{"app2_response_12_host_5", {{45, 0x5C}}, -5053},
        ValidationCase{"app2_response_16_host_10", {{45, 0xA0}}, 0},
        ValidationCase{"app2_field_count_8", {{48, 8}}, 0},
        ValidationCase{"app2_field_count_9", {{48, 9}}, -5058},
        ValidationCase{"app2_encoding_3", {{49, 3}}, -5057},
        ValidationCase{"activation_tries_9", {{50, 9}}, 0},
        ValidationCase{"activation_tries_10", {{50, 10}}, -5071}),
    [](const testing::TestParamInfo<ValidationCase>& p) { return p.param.name; });

// Combinations: which check wins, and which bytes are not looked at.
INSTANTIATE_TEST_SUITE_P(
    Combinations, StaticVectorValidation,
    testing::Values(
        ValidationCase{"app1_check_with_host", {{37, 1}, {36, 0x18}}, -5044},
        ValidationCase{"app2_check_with_host", {{46, 1}, {45, 0x18}}, -5054},
        ValidationCase{"app2_disabled_field_count_9", {{47, 0}, {48, 9}}, 0},
        ValidationCase{
            "app2_disabled_block_unchecked", {{47, 0}, {44, 7}, {45, 0x01}, {46, 1}, {49, 9}}, 0},
        ValidationCase{
            "app1_disabled_block_unchecked", {{38, 0}, {35, 7}, {36, 0x01}, {37, 1}, {39, 9}}, 0},
        ValidationCase{"app1_enabled_2_before_app2", {{38, 2}, {44, 7}}, -5056},
        ValidationCase{"response_nibble_before_host_nibble", {{36, 0xB1}}, -5040},
        ValidationCase{"host_nibble_before_sum", {{36, 0xBC}}, -5045},
        ValidationCase{"sum_before_check_character", {{36, 0x5C}, {37, 1}}, -5043},
        ValidationCase{"check_with_host_before_encoding", {{37, 1}, {36, 0x18}, {39, 3}}, -5044},
        ValidationCase{"app1_encoding_before_app2", {{39, 3}, {44, 2}}, -5057},
        ValidationCase{"app2_check_before_field_count", {{46, 1}, {45, 0x18}, {48, 9}}, -5054},
        ValidationCase{"app2_field_count_before_encoding", {{48, 9}, {49, 3}}, -5058},
        ValidationCase{"app2_before_activation_tries", {{45, 0x02}, {50, 10}}, -5050},
        ValidationCase{"data_length_and_format_not_paired", {{21, 142}, {22, 0xE2}}, 0},
        ValidationCase{"unchecked_bytes",
                       {{2, 0xFF},
                        {3, 0x00},
                        {4, 0x80},
                        {5, 0xFF},
                        {20, 0xFF},
                        {29, 0xFF},
                        {31, 0xFF},
                        {32, 0xFF},
                        {33, 0xFF},
                        {34, 0xFF},
                        {40, 0xFF},
                        {41, 0xFF},
                        {42, 0xFF},
                        {43, 0xFF},
                        {51, 0xFF},
                        {52, 0xFF},
                        {53, 0xFF},
                        {54, 0xFF},
                        {55, 0xFF}},
                       0}),
    [](const testing::TestParamInfo<ValidationCase>& p) { return p.param.name; });

// One failing value per check, on distinct bytes, in the order of the checks. With the faults
// of check i and of every later check applied together, check i must be the one reported.
TEST(StaticVectorValidationOrder, EachCheckRunsBeforeEveryLaterOne) {
    // The entries must stay in the order the checks run, and no byte may appear twice, because a
    // later fault would overwrite an earlier one. -5041 and -5057 are listed twice since both
    // applications report them.
    const std::vector<std::pair<ByteChange, int>> faults = {
        {{0, 0x37}, -5062},  {{1, 2}, -5070},    {{21, 0}, -5063}, {{22, 0}, -5029},
        {{23, 3}, -5064},    {{24, 1}, -5065},   {{25, 3}, -5066}, {{26, 10}, -5067},
        {{27, 10}, -5068},   {{28, 201}, -5069}, {{30, 3}, -5031}, {{35, 2}, -5041},
        {{36, 0x01}, -5040}, {{39, 3}, -5057},   {{44, 2}, -5041}, {{45, 0x01}, -5050},
        {{49, 3}, -5057},    {{50, 10}, -5071}};
    for (std::size_t i = 0; i < faults.size(); ++i) {
        Record sv = validSv();
        // Starting at i leaves the bytes of earlier entries valid, so their checks pass. For i =
        // 16, bytes 49 and 50 are both bad, and -5057 must win over -5071.
        for (std::size_t j = i; j < faults.size(); ++j) {
            sv[faults[j].first.byte] = faults[j].first.value;
        }
        EXPECT_EQ(VTKC_CheckStaticVector(sv.data()), faults[i].second)
            << "first fault at byte " << faults[i].first.byte;
    }
}

TEST(EraseDynamicVector, KeepsSerialAndCountersAndZeroesTheRest) {
    Record dv{};
    for (std::size_t i = 0; i < dv.size(); ++i) {
        // The bytes run from 0xA0 to 0xD7, all different and none zero, so a byte that was
        // cleared, kept or moved by mistake shows up in the comparison.
        dv[i] = static_cast<uint8_t>(0xA0 + i);
    }
    const Record before = dv;
    ASSERT_EQ(VTKC_EraseDynamicVector(dv.data()), 0);
    // The model covers all 56 bytes. The checks after it name the offsets directly, so an error
    // shared by the model and the engine would still be caught there.
    EXPECT_EQ(dv, model::erased(before));
    // The local record and the namespace are both called dv. This compiles because a name in front
    // of :: is looked up without regard to variables.
    EXPECT_EQ(dv[dv::kState], 0);
    for (std::size_t i = 2; i <= 8; ++i) {
        EXPECT_EQ(dv[i], before[i]) << "serial byte " << i;
    }
    // The two counters take five bytes each, 33 to 37 and 41 to 45. Bytes 38 to 40 between them
    // belong to the part that is erased.
    for (std::size_t i : {33u, 34u, 35u, 36u, 37u, 41u, 42u, 43u, 44u, 45u}) {
        EXPECT_EQ(dv[i], before[i]) << "counter byte " << i;
    }
}

// Because 37 is odd, i * 37 + 11 does not repeat within 256 steps, so all 56 bytes differ and a
// swapped or skipped byte is noticed. The record begins 0x0B, 0x30, 0x55, and hex letters such as
// that B make upper and lower case matter.
Record patternRecord() {
    Record r{};
    for (std::size_t i = 0; i < r.size(); ++i) {
        r[i] = static_cast<uint8_t>(i * 37 + 11);
    }
    return r;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF, which a plain char can hold.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

struct ReaderCase {
    const char* name;
    std::string text;
    // Counts whole bytes, not characters: "ABC" gives 1, since the unpaired C is dropped, and "7"
    // gives 0.
    int expectedCount;
    std::vector<uint8_t> expectedPrefix; // the rest must be zero
};

std::ostream& operator<<(std::ostream& os, const ReaderCase& c) {
    return os << c.name;
}

class StoreSideReader : public testing::TestWithParam<ReaderCase> {};

TEST_P(StoreSideReader, ReadsUpToTheFirstNonHexadecimalCharacter) {
    const ReaderCase& c = GetParam();
    Record out;
    // The 0xEE fill shows that the reader writes the whole record. Bytes after the last pair read
    // must become zero, not keep what the caller had there.
    out.fill(0xEE);
    EXPECT_EQ(VTKC_VectorFromText(c.text.c_str(), out.data()), c.expectedCount);
    Record expected{};
    std::copy(c.expectedPrefix.begin(), c.expectedPrefix.end(), expected.begin());
    EXPECT_EQ(out, expected);
}

// The 8-bit case is split into two literals because a \x escape takes every hex digit that follows
// it; joined, the 34 would become part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, StoreSideReader,
    testing::Values(ReaderCase{"empty", "", 0, {}},
                    ReaderCase{"lower_case", "0a1bc2ff", 4, {0x0A, 0x1B, 0xC2, 0xFF}},
                    ReaderCase{"stops_at_letter_G", "0A1B2CG4FFFF", 3, {0x0A, 0x1B, 0x2C}},
                    ReaderCase{"stops_at_space", "12 34", 1, {0x12}},
                    ReaderCase{"stops_at_8bit_character",
                               "12\xB3"
                               "34",
                               1,
                               {0x12}},
                    ReaderCase{"lone_final_digit_dropped", "ABC", 1, {0xAB}},
                    ReaderCase{"lone_digit_before_stop_dropped", "ABCG12", 1, {0xAB}},
                    ReaderCase{"single_digit", "7", 0, {}}),
    [](const testing::TestParamInfo<ReaderCase>& p) { return p.param.name; });

TEST(StoreSideReaderWholeVector, ReadsAllFiftySixBytesInEitherCase) {
    const Record pattern = patternRecord();
    const std::string text = toHex(pattern);
    // The third variant is four digits longer than a vector. The reader must stop after 56 bytes
    // and return 56, without writing past the record.
    for (const std::string& variant : {text, lowerCase(text), text + "FFFF"}) {
        Record out{};
        EXPECT_EQ(VTKC_VectorFromText(variant.c_str(), out.data()), 56);
        EXPECT_EQ(out, pattern);
    }
}

// A null text is accepted and treated like an empty one: the count is 0 and the output is still
// cleared.
TEST(StoreSideReaderWholeVector, NullTextReadsAsZeros) {
    Record out;
    out.fill(0xEE);
    EXPECT_EQ(VTKC_VectorFromText(nullptr, out.data()), 0);
    EXPECT_EQ(out, Record{});
}

// This reader neither stops at nor refuses a bad character. The values below fit one rule:
// subtract 0x37 above '9' and 0x30 otherwise, then keep the low four bits. 'G' is 0x47 - 0x37 =
// 0x10, so 0. The character counts as unsigned: 0xFF read as -1 would give 15 instead of 8.
TEST(EngineSideReader, TakesEveryCharacterByTheNibbleRule) {
    // 'a'..'f' give their value, 'G' gives 0, '/' gives 15, ':' gives 3, '@' gives 9,
    // 0xFF gives 8 and 0x80 gives 9.
    std::string text = "abcdefG/:@\xFF\x80";
    // The reader has no stop condition and takes 112 characters, so the 12 under test are padded
    // with '0' to full length. The padding also makes the remaining 50 bytes zero.
    text += std::string(112 - text.size(), '0');
    Record out;
    out.fill(0xEE);
    VTKC_VectorFromTextUnchecked(text.c_str(), out.data());
    Record expected{};
    // Characters pair up high nibble first: 'G' and '/' give 0x0F, ':' and '@' give 0x39, 0xFF and
    // 0x80 give 0x89.
    const std::vector<uint8_t> prefix = {0xAB, 0xCD, 0xEF, 0x0F, 0x39, 0x89};
    std::copy(prefix.begin(), prefix.end(), expected.begin());
    EXPECT_EQ(out, expected);
}

TEST(EngineSideReader, ReadsExactly112Characters) {
    const Record pattern = patternRecord();
    // The four extra characters lie past the 112th and must have no effect on the record.
    const std::string text = lowerCase(toHex(pattern)) + "ZZZZ";
    Record out{};
    VTKC_VectorFromTextUnchecked(text.c_str(), out.data());
    EXPECT_EQ(out, pattern);
}

TEST(VectorWriter, WritesUpperCaseHexadecimalThatReadsBack) {
    const Record pattern = patternRecord();
    char text[VTKC_VECTOR_TEXT_LENGTH + 1];
    // The buffer starts without any terminator, so the one found at VTKC_VECTOR_TEXT_LENGTH must
    // come from the writer.
    std::fill(std::begin(text), std::end(text), '#');
    VTKC_VectorToText(pattern.data(), text);
    EXPECT_EQ(text[VTKC_VECTOR_TEXT_LENGTH], '\0');
    EXPECT_EQ(std::string(text), toHex(pattern));
    Record back{};
    EXPECT_EQ(VTKC_VectorFromText(text, back.data()), 56);
    EXPECT_EQ(back, pattern);
}

struct TriesLeftCase {
    uint8_t state;
    int passwordTriesLeft;
    bool activated;
};

// The state decides which stored tries count. States 1 and 2 give the password tries alone, state
// 3 adds the secondary ones (2 + 4 = 6), and states 0, 5 and 6 give 0 whatever the bytes hold.
// Activation is separate: states 5 and 6 are activated with no tries left.
TEST(RecordState, TriesLeftAndActivationFollowTheState) {
    // DV byte 54 holds 2 and byte 55 holds 4.
    const TriesLeftCase cases[] = {{.state = 0, .passwordTriesLeft = 0, .activated = false},
                                   {.state = 1, .passwordTriesLeft = 2, .activated = true},
                                   {.state = 2, .passwordTriesLeft = 2, .activated = false},
                                   {.state = 3, .passwordTriesLeft = 6, .activated = false},
                                   {.state = 5, .passwordTriesLeft = 0, .activated = true},
                                   {.state = 6, .passwordTriesLeft = 0, .activated = true}};
    for (const TriesLeftCase& c : cases) {
        // The cast makes the trace print a number; a uint8_t would be streamed as a character.
        SCOPED_TRACE(int(c.state));
        DynamicVectorFields fields;
        fields.state = c.state;
        fields.passwordTriesLeft = 2;
        fields.secondaryTriesLeft = 4;
        const Record dv = fields.bytes();
        EXPECT_EQ(VTKC_PasswordTriesLeft(dv.data()), c.passwordTriesLeft);
        // Comparing with 1 pins the exact return value for activated states, so another non-zero
        // result would fail.
        EXPECT_EQ(VTKC_IsActivatedState(c.state) == 1, c.activated);
    }
    // A null vector counts as having no tries left.
    EXPECT_EQ(VTKC_PasswordTriesLeft(nullptr), 0);
}

TEST(RecordLayout, PublishedOffsetsMatchTheRecordsTheTestsBuild) {
    // Brace initialization turns the public constant into std::size_t, the type of the helper's
    // offset, and would not compile for a negative constant. If either side moves a field, the
    // tests above would edit or read the wrong byte, and this comparison points to the cause.
    EXPECT_EQ(std::size_t{VTKC_SV_CHECK_METHOD}, sv::kPasswordCheckMethod);
    EXPECT_EQ(std::size_t{VTKC_SV_FIELD_COUNT}, sv::kDataFieldCount);
    EXPECT_EQ(std::size_t{VTKC_DV_STATE}, dv::kState);
    EXPECT_EQ(std::size_t{VTKC_DV_ACTIVATION_TRIES_LEFT}, dv::kActivationTriesLeft);
    EXPECT_EQ(std::size_t{VTKC_DV_PASSWORD_TRIES_LEFT}, dv::kPasswordTriesLeft);
    EXPECT_EQ(std::size_t{VTKC_DV_SECONDARY_TRIES_LEFT}, dv::kSecondaryTriesLeft);
}

} // namespace
} // namespace vtest
