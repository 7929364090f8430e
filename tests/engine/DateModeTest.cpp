// Date mode: the byte permutation of the scramble, date-mode responses against the reference
// model (which takes the permutation from the engine), the decimal property over many dates,
// the refused event-counter variant and long responses that would reach past the result text.

#include "fixed_clock.h"
#include "response_model.h"
#include "token_oracle.h"
#include "token_records.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vtkc/vtkc.h>

namespace vtest {
namespace {

using namespace flag;

// dateToken() hands this key straight to sealToken(), so no password derivation takes part in
// these tests. The engine receives it as token.keyText.
constexpr Key16 kPasswordKey = {0x13, 0x57, 0x9B, 0xDF, 0x02, 0x46, 0x8A, 0xCE,
                                0xEC, 0xA8, 0x64, 0x20, 0xFD, 0xB9, 0x75, 0x31};
// The same secret is sealed into the token and given to the model in expectedFor(). If the two
// differed, the engine and the model would compute from different secrets.
constexpr Key16 kTokenSecret = {0x6A, 0x21, 0xC5, 0x08, 0x3F, 0x94, 0xE7, 0x5D,
                                0xB2, 0x10, 0x7C, 0x46, 0x99, 0xFE, 0x2B, 0x83};

// Tests both nibbles: 0x39 passes, 0x3A fails on its low nibble and 0xA3 on its high one.
bool decimalByte(uint8_t b) {
    return (b >> 4) <= 9 && (b & 0x0F) <= 9;
}

// An empty string passes, so callers assert the return code before relying on this result.
bool allDigits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::array<uint8_t, 256> permutation() {
    std::array<uint8_t, 256> table{};
    VTKC_GetDatePermutation(table.data());
    return table;
}

// With 256 inputs and 256 possible outputs, the absence of a repeated output is enough to prove
// that each value occurs exactly once.
TEST(DatePermutation, IsAPermutationThatKeepsDecimalBytesDecimal) {
    const auto table = permutation();
    std::array<bool, 256> seen{};
    for (std::size_t b = 0; b < 256; ++b) {
        EXPECT_FALSE(seen[table[b]]) << "value " << int{table[b]} << " appears twice";
        seen[table[b]] = true;
        // There are 100 decimal bytes. As the mapping is one-to-one, sending them all to decimal
        // bytes also means that no other byte can map to a decimal one.
        if (decimalByte(static_cast<uint8_t>(b))) {
            EXPECT_TRUE(decimalByte(table[b])) << "byte " << b << " maps to " << int{table[b]};
        }
    }
}

// The default counter must equal storedCounter in expectedFor(), which is also 41, because the two
// functions describe the same token to the engine and to the model.
model::SealedToken dateToken(const AppBlock& app, uint32_t counter = 41) {
    StaticVectorFields svFields;
    svFields.app1 = app;
    DynamicVectorFields dvFields;
    dvFields.tokenSecret = kTokenSecret;
    dvFields.app1Counter = counter;
    return model::sealToken(svFields, dvFields, kPasswordKey);
}

// Holds the records as they stand after the call, so a test can compare them with the sealed
// originals.
struct Outcome {
    int code;
    std::string response;
    std::string host;
    Record sv;
    Record dv;
};

Outcome generate(const model::SealedToken& token, int32_t timeShift) {
    // The engine works on copies of the records, so the token stays a clean baseline for the
    // comparisons.
    Outcome run{0, {}, {}, token.sv, token.dv};
    // Zeroed buffers turn into empty strings if the engine returns without writing to them.
    char response[VTKC_RESPONSE_CAPACITY] = {};
    char host[VTKC_HOST_CODE_CAPACITY] = {};
    run.code = VTKC_GenerateResponse(run.sv.data(), run.dv.data(), token.keyText.c_str(), timeShift,
                                     response, host);
    run.response = response;
    run.host = host;
    return run;
}

model::Expected expectedFor(const AppBlock& app, const VTKC_ClockReading& reading,
                            int32_t timeShift) {
    model::ComputationInput input;
    input.tokenSecret = kTokenSecret;
    input.storedCounter = 41;
    // The reading must be the one the test gave to its FixedClock, otherwise engine and model
    // would work from different moments.
    input.now = FixedClock::secondsOf(reading);
    input.timeShift = timeShift;
    input.datePermutation = permutation();
    return model::expectedComputation(model::appParams(app, 0), input);
}

// 2009 - 1900 is 109, whose tens part is 10 and units part 9, giving the nibbles A and 9. This
// byte fails decimalByte(), so the decimal rule for the permutation says nothing about what it
// maps to.
TEST(DateModeModel, YearByteOf2009Is0xA9) {
    EXPECT_EQ(model::bcd(2009 - 1900), 0xA9);
}

struct DateCase {
    const char* name;
    AppBlock app;
    int32_t timeShift;
};

// GoogleTest prints a parameter through this operator, so a failure shows the case name instead of
// raw bytes.
std::ostream& operator<<(std::ostream& os, const DateCase& c) {
    return os << c.name;
}

class DateModeResponse : public testing::TestWithParam<DateCase> {};

TEST_P(DateModeResponse, MatchesTheReferenceComputation) {
    const DateCase& c = GetParam();
    const FixedClock clock(kOctober2009);
    const model::SealedToken token = dateToken(c.app);
    const Outcome run = generate(token, c.timeShift);
    const model::Expected expected = expectedFor(c.app, kOctober2009, c.timeShift);
    ASSERT_EQ(run.code, expected.code);
    EXPECT_EQ(run.response, expected.response);
    EXPECT_EQ(run.host, expected.host);
    // Date mode without the event counter must leave both records byte for byte as they were, the
    // stored counter included.
    EXPECT_EQ(run.dv, token.dv);
    EXPECT_EQ(run.sv, token.sv);
    // Output encoding 1 is hexadecimal, where letters are valid output.
    if (c.app.outputEncoding != 1) {
        EXPECT_TRUE(allDigits(run.response + run.host)) << run.response << " " << run.host;
    }
}

// The usual flag set. Cases that leave out the time or the right IV half spell out their flags
// instead.
constexpr uint32_t kDate = kDateMode | kTime | kIvL | kIvR;

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateModeResponse,
    testing::Values(
        DateCase{"decimal", {.flags = kDate, .responseLength = 8}, 0},
        DateCase{"decimal_with_time_shift_of_a_day", {.flags = kDate, .responseLength = 8}, 86400},
        DateCase{"hexadecimal", {.flags = kDate, .responseLength = 8, .outputEncoding = 1}, 0},
        DateCase{"decimal_halves_with_time_digit_flag",
                 {.flags = kDate | kDecTimeDigit, .responseLength = 8, .outputEncoding = 2},
                 0},
        DateCase{"decimal_halves_without_digit_flags",
                 {.flags = kDate, .responseLength = 8, .outputEncoding = 2},
                 0},
        DateCase{"without_time_uses_the_epoch",
                 {.flags = kDateMode | kIvL | kIvR, .responseLength = 8},
                 0},
        DateCase{"without_iv_r", {.flags = kDateMode | kTime | kIvL, .responseLength = 8}, 0},
        DateCase{"final_des_and_aut32",
                 {.flags = kDate | kFinalDes | kAut32Exor, .responseLength = 8},
                 0},
        DateCase{
            "short_response_and_host", {.flags = kDate, .responseLength = 6, .hostLength = 4}, 0},
        DateCase{
            "long_response_and_host", {.flags = kDate, .responseLength = 10, .hostLength = 6}, 0},
        DateCase{"sixteen_characters", {.flags = kDate, .responseLength = 0}, 0},
        DateCase{"check_character", {.flags = kDate, .responseLength = 8, .checkDigit = 1}, 0}),
    [](const testing::TestParamInfo<DateCase>& p) { return p.param.name; });

// Every decimal date-mode response is decimal, whatever the date.
TEST(DateModeResponseSweep, DecimalEncodingsGiveOnlyDigitsOverManyDates) {
    FixedClock clock(kOctober2009);
    const AppBlock apps[] = {
        {.flags = kDate, .responseLength = 0},
        {.flags = kDate, .responseLength = 6, .hostLength = 8},
        {.flags = kDate | kDecTimeDigit, .responseLength = 0, .outputEncoding = 2},
    };
    for (const AppBlock& app : apps) {
        const model::SealedToken token = dateToken(app);
        for (int i = 0; i < 120; ++i) {
            // The step is 25997 seconds, which is no whole number of hours or minutes, so seconds,
            // minutes, hours and day all vary. The last shift, 119 * 25997 = 3093643 seconds, is
            // about 35.8 days and therefore crosses a month boundary.
            const int32_t shift = i * (7 * 3600 + 13 * 60 + 17);
            const Outcome run = generate(token, shift);
            ASSERT_EQ(run.code, 0) << "shift " << shift;
            EXPECT_TRUE(allDigits(run.response + run.host))
                << "shift " << shift << ": " << run.response << " " << run.host;
        }
    }
}

TEST(DateModeResponse, WithTheEventCounterIsRefusedAndCountsNothing) {
    const FixedClock clock(kOctober2009);
    // The flags are those of a working date-mode case plus kEvent, so the refusal comes from that
    // combination.
    const AppBlock app{.flags = kDate | kEvent, .responseLength = 8};
    const model::SealedToken token = dateToken(app);
    const Outcome run = generate(token, 0);
    EXPECT_EQ(run.code, VTKC_ERR_ENHANCED_SG);
    EXPECT_EQ(run.dv, token.dv);
    EXPECT_EQ(run.sv, token.sv);
}

// With h + l above 20 the response is cut at the end of the 20-character result text.
TEST(DateModeResponse, ResponseReachingPastTheResultTextFailsTheLengthCheck) {
    const FixedClock clock(kOctober2009);
    // A response length of 0 stands for sixteen characters. With a host length of 5 the sum is 21,
    // the first value past the limit, and with 10 it is 26.
    for (const uint8_t host : {uint8_t{5}, uint8_t{10}}) {
        const AppBlock app{.flags = kDate, .responseLength = 0, .hostLength = host};
        const model::SealedToken token = dateToken(app);
        const Outcome run = generate(token, 0);
        EXPECT_EQ(run.code, VTKC_ERR_RESPONSE_LENGTH) << "host length " << int{host};
        // The model must apply the same limit, otherwise it could not serve as a reference near
        // the boundary.
        EXPECT_EQ(expectedFor(app, kOctober2009, 0).code, VTKC_ERR_RESPONSE_LENGTH);
        EXPECT_EQ(run.dv, token.dv);
    }
}

} // namespace
} // namespace vtest
