// Token information and the time base: clock readings to time values, the calendar breakdown
// (checked against libc's UTC conversion), the clock text and the decimal text reader.

#include "fixed_clock.h"
#include "token_records.h"

#include <climits>
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>
#include <string>
#include <vtkc/vtkc.h>

namespace vtest {
namespace {

// Pins the engine's token information call and the time functions under it. Records built from
// field structs go through tokenInfo, which hands the engine marked buffers and returns the code
// and texts as an Info. A FixedClock replaces the engine's time source while it lives, so it is
// constructed before the call that reads the time. Later tests take the clock path in pieces: a
// reading becomes a signed 32-bit count of seconds, the count becomes calendar fields, and the
// fields become the 25-character clock text. The decimal reader is tested on its own.
struct Info {
    int code;
    std::string serial;
    std::string counter1;
    std::string counter2;
    std::string clock;
};

constexpr char kMarker = '#';

// Each buffer starts with ten markers and a terminator, so three outcomes can be told apart:
// markers mean nothing was written, an empty string means a blank result, other text is the
// answer. Each buffer therefore needs room for at least 11 characters.
Info tokenInfo(const Record& sv, const Record& dv) {
    char serial[VTKC_SERIAL_LENGTH + 1];
    char counter1[VTKC_COUNTER_TEXT_CAPACITY];
    char counter2[VTKC_COUNTER_TEXT_CAPACITY];
    char clock[VTKC_CLOCK_TEXT_CAPACITY];
    for (auto* buffer : {serial, counter1, counter2}) {
        std::memset(buffer, kMarker, 10);
        buffer[10] = '\0';
    }
    std::memset(clock, kMarker, 10);
    clock[10] = '\0';
    const int code = VTKC_GetTokenInfo(sv.data(), dv.data(), serial, counter1, counter2, clock);
    return {code, serial, counter1, counter2, clock};
}

StaticVectorFields infoSv(uint32_t app1Flags, uint8_t app1Enabled, uint32_t app2Flags,
                          uint8_t app2Enabled) {
    StaticVectorFields fields;
    fields.app1.flags = app1Flags;
    fields.app1.enabled = app1Enabled;
    fields.app2.flags = app2Flags;
    fields.app2.enabled = app2Enabled;
    return fields;
}

// The first counter does not fit in 16 bits, so its shown value differs from the stored one, while
// 5 reads the same either way. The expected counter texts in the single test and in the table
// depend on these two numbers.
DynamicVectorFields infoDv() {
    DynamicVectorFields fields;
    fields.serialDigits = "0042917";
    fields.app1Counter = 70000;
    fields.app2Counter = 5;
    return fields;
}

TEST(TokenInfo, ShowsSerialLowCounterBitsAndTheClock) {
    const FixedClock clock(kOctober2009);
    const Record sv = infoSv(flag::kEvent | flag::kTime, 1, flag::kEvent, 1).bytes();
    const Record dv = infoDv().bytes();
    const Info info = tokenInfo(sv, dv);
    ASSERT_EQ(info.code, 0);
    EXPECT_EQ(info.serial, "VTX0042917");
    EXPECT_EQ(info.counter1, "4464"); // 70000 mod 65536
    EXPECT_EQ(info.counter2, "5");
    EXPECT_EQ(info.clock, "Mon Oct 05 14:03:09 2009\n");
}

// A counter text is expected where the application has kEvent and is enabled, otherwise an empty
// string. The clock follows a looser rule: kTime on either application is enough, even on a
// disabled one.
struct InfoCase {
    const char* name;
    uint32_t app1Flags;
    uint8_t app1Enabled;
    uint32_t app2Flags;
    uint8_t app2Enabled;
    const char* counter1;
    const char* counter2;
    bool clockShown;
};

std::ostream& operator<<(std::ostream& os, const InfoCase& c) {
    return os << c.name;
}

class TokenInfoFields : public testing::TestWithParam<InfoCase> {};

TEST_P(TokenInfoFields, CountersOnlyForCountingEnabledApplicationsClockOnlyWhenTimeIsUsed) {
    const InfoCase& c = GetParam();
    const FixedClock clock(kOctober2009);
    const Record sv = infoSv(c.app1Flags, c.app1Enabled, c.app2Flags, c.app2Enabled).bytes();
    const Record dv = infoDv().bytes();
    // The engine gets raw pointers into both records, so copies taken before the call are compared
    // afterwards to show that it only read them.
    const Record svBefore = sv;
    const Record dvBefore = dv;
    const Info info = tokenInfo(sv, dv);
    ASSERT_EQ(info.code, 0);
    EXPECT_EQ(info.counter1, c.counter1);
    EXPECT_EQ(info.counter2, c.counter2);
    EXPECT_EQ(info.clock, c.clockShown ? "Mon Oct 05 14:03:09 2009\n" : "");
    EXPECT_EQ(sv, svBefore);
    EXPECT_EQ(dv, dvBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TokenInfoFields,
    testing::Values(
        InfoCase{"both_count", flag::kEvent, 1, flag::kEvent, 1, "4464", "5", false},
        InfoCase{"app1_counts_but_disabled", flag::kEvent, 0, flag::kEvent, 1, "", "5", false},
        InfoCase{"app2_counts_but_disabled", flag::kEvent, 1, flag::kEvent, 0, "4464", "", false},
        InfoCase{"neither_counts", flag::kTime, 1, 0, 1, "", "", true},
        InfoCase{"app2_uses_time", 0, 1, flag::kTime, 1, "", "", true},
        InfoCase{"time_flag_of_a_disabled_application", 0, 1, flag::kTime, 0, "", "", true},
        InfoCase{"nothing", 0, 1, 0, 1, "", "", false}),
    [](const testing::TestParamInfo<InfoCase>& p) { return p.param.name; });

TEST(TokenInfo, SerialWithANonDigitIsRefusedWithoutWritingAnyOutput) {
    const FixedClock clock(kOctober2009);
    const Record sv = infoSv(flag::kEvent | flag::kTime, 1, flag::kEvent, 1).bytes();
    DynamicVectorFields dvFields = infoDv();
    // One letter among the digits must stop the call before its first write. Even a lone
    // terminator written to a buffer would turn the marker text into an empty string and fail the
    // checks below.
    dvFields.serialDigits = "00429A7";
    const Info info = tokenInfo(sv, dvFields.bytes());
    EXPECT_EQ(info.code, VTKC_ERR_SERIAL_NOT_DIGITS);
    const std::string untouched(10, kMarker);
    EXPECT_EQ(info.serial, untouched);
    EXPECT_EQ(info.counter1, untouched);
    EXPECT_EQ(info.counter2, untouched);
    EXPECT_EQ(info.clock, untouched);
}

// ---- Time base -------------------------------------------------------------------------------

struct ReadingCase {
    const char* name;
    // Months count from 1 and the year is written in full here, unlike VTKC_Calendar, where
    // October is 9 and 2009 is 109.
    VTKC_ClockReading reading;
    int32_t expected;
};

std::ostream& operator<<(std::ostream& os, const ReadingCase& c) {
    return os << c.name;
}

class TimeFromReading : public testing::TestWithParam<ReadingCase> {};

// Each reading is used twice: passed straight to the conversion, then installed through
// FixedClock, where VTKC_CurrentTime must give the same value, including -1 for a refused reading.
TEST_P(TimeFromReading, ConvertsValidReadingsAndRefusesOthers) {
    const ReadingCase& c = GetParam();
    EXPECT_EQ(VTKC_TimeFromReading(&c.reading), c.expected);
    const FixedClock clock(c.reading);
    EXPECT_EQ(VTKC_CurrentTime(), c.expected);
}

// Worked value: 5 October 2009 is 14522 days after the epoch, and 14522 * 86400 + 14 * 3600 + 3 *
// 60 + 9 = 1254751389.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeFromReading,
    testing::Values(ReadingCase{"epoch", {1970, 1, 1, 0, 0, 0}, 0},
                    ReadingCase{"october_2009", {2009, 10, 5, 14, 3, 9}, 1254751389},
                    ReadingCase{"leap_day_2000", {2000, 2, 29, 0, 0, 0}, 951782400},
                    ReadingCase{"march_2000", {2000, 3, 1, 0, 0, 0}, 951868800},
                    ReadingCase{"end_of_2004", {2004, 12, 31, 23, 59, 59}, 1104537599},
                    ReadingCase{"last_second_of_int32", {2038, 1, 19, 3, 14, 7}, INT32_MAX},
                    ReadingCase{"month_0", {2009, 0, 5, 14, 3, 9}, -1},
                    ReadingCase{"month_13", {2009, 13, 5, 14, 3, 9}, -1},
                    ReadingCase{"year_1969", {1969, 12, 31, 23, 59, 59}, -1}),
    [](const testing::TestParamInfo<ReadingCase>& p) { return p.param.name; });

// std::tm uses the same conventions as VTKC_Calendar (months from 0, years since 1900, Sunday as
// weekday 0), so the fields compare directly. gmtime_r works in UTC, which keeps the machine's
// time zone out of the result.
void expectBreakdownLikeLibc(int32_t value) {
    VTKC_Calendar calendar{};
    VTKC_BreakDownTime(value, &calendar);
    const std::time_t t = value;
    std::tm expected{};
    ASSERT_NE(gmtime_r(&t, &expected), nullptr);
    EXPECT_EQ(calendar.second, expected.tm_sec) << value;
    EXPECT_EQ(calendar.minute, expected.tm_min) << value;
    EXPECT_EQ(calendar.hour, expected.tm_hour) << value;
    EXPECT_EQ(calendar.day, expected.tm_mday) << value;
    EXPECT_EQ(calendar.month, expected.tm_mon) << value;
    EXPECT_EQ(calendar.year, expected.tm_year) << value;
    EXPECT_EQ(calendar.weekday, expected.tm_wday) << value;
    EXPECT_EQ(calendar.yearday, expected.tm_yday) << value;
}

struct BreakdownCase {
    const char* name;
    int32_t value;
    VTKC_Calendar expected;
};

std::ostream& operator<<(std::ostream& os, const BreakdownCase& c) {
    return os << c.name;
}

class BreakDownTime : public testing::TestWithParam<BreakdownCase> {};

// Values before the epoch must round down to the earlier day. -1 is day -1 plus 86399 seconds,
// which is 23:59:59 on 31 December 1969; rounding toward zero would leave day 0 with a negative
// time.
TEST_P(BreakDownTime, GivesTheUtcCalendarFields) {
    const BreakdownCase& c = GetParam();
    VTKC_Calendar calendar{};
    VTKC_BreakDownTime(c.value, &calendar);
    EXPECT_EQ(calendar.second, c.expected.second);
    EXPECT_EQ(calendar.minute, c.expected.minute);
    EXPECT_EQ(calendar.hour, c.expected.hour);
    EXPECT_EQ(calendar.day, c.expected.day);
    EXPECT_EQ(calendar.month, c.expected.month);
    EXPECT_EQ(calendar.year, c.expected.year);
    EXPECT_EQ(calendar.weekday, c.expected.weekday);
    EXPECT_EQ(calendar.yearday, c.expected.yearday);
}

// Fields: second, minute, hour, day, month 0-11, years since 1900, weekday, yearday.
INSTANTIATE_TEST_SUITE_P(
    Dates, BreakDownTime,
    testing::Values(
        BreakdownCase{"epoch_thursday", 0, {0, 0, 0, 1, 0, 70, 4, 0}},
        BreakdownCase{"october_2009", 1254751389, {9, 3, 14, 5, 9, 109, 1, 277}},
        BreakdownCase{"leap_day_2000", 951782400, {0, 0, 0, 29, 1, 100, 2, 59}},
        BreakdownCase{"march_2000_after_the_leap_day", 951868800, {0, 0, 0, 1, 2, 100, 3, 60}},
        BreakdownCase{"last_second_of_int32", INT32_MAX, {7, 14, 3, 19, 0, 138, 2, 18}},
        BreakdownCase{"one_second_before_the_epoch", -1, {59, 59, 23, 31, 11, 69, 3, 364}},
        BreakdownCase{"first_second_of_int32", INT32_MIN, {52, 45, 20, 13, 11, 1, 5, 346}}),
    [](const testing::TestParamInfo<BreakdownCase>& p) { return p.param.name; });

// A sweep over the whole signed 32-bit range in steps of a little over a day.
TEST(BreakDownTimeSweep, AgreesWithLibcAcrossTheRange) {
    // The extra 3607 seconds move the time of day on by 1 h 0 min 7 s per step, so hours, minutes
    // and seconds vary along with the date over about 47,700 values.
    const int64_t step = 86400 + 3607;
    // The counter is 64 bits wide because the last addition goes past INT32_MAX, which would
    // overflow a 32-bit counter instead of ending the loop.
    for (int64_t v = INT32_MIN; v <= INT32_MAX; v += step) {
        expectBreakdownLikeLibc(static_cast<int32_t>(v));
    }
}

TEST(FormatClock, WritesTheClockText) {
    VTKC_Calendar calendar{};
    VTKC_BreakDownTime(1254751389, &calendar);
    char text[VTKC_CLOCK_TEXT_CAPACITY] = {};
    // The count of 25 includes the newline but not the terminator, so the buffer needs at least 26
    // characters. The day keeps a leading zero, where asctime would pad with a space.
    EXPECT_EQ(VTKC_FormatClock(&calendar, text), 25);
    EXPECT_STREQ(text, "Mon Oct 05 14:03:09 2009\n");

    // INT32_MIN is day -24856 plus 74752 seconds, and 74752 seconds is 20:45:52.
    VTKC_BreakDownTime(INT32_MIN, &calendar);
    EXPECT_EQ(VTKC_FormatClock(&calendar, text), 25);
    EXPECT_STREQ(text, "Fri Dec 13 20:45:52 1901\n");

    VTKC_BreakDownTime(0, &calendar);
    VTKC_FormatClock(&calendar, text);
    EXPECT_STREQ(text, "Thu Jan 01 00:00:00 1970\n");
}

TEST(SystemClock, RestoringTheSystemClockFollowsTheRealTime) {
    { const FixedClock clock(kOctober2009); }
    // The FixedClock above is already destroyed, so the engine must be back on system time. Its
    // value is bracketed by two libc readings because the second may change between the calls.
    const auto before = static_cast<int64_t>(std::time(nullptr));
    const int64_t engine = VTKC_CurrentTime();
    const auto after = static_cast<int64_t>(std::time(nullptr));
    EXPECT_GE(engine, before);
    EXPECT_LE(engine, after);
}

struct DecimalCase {
    const char* text;
    int32_t expected;
};

// Empty text gives 0, just as "0" does, so the result alone cannot tell them apart. Leading zeros
// do not mean octal: "0042" is 42, not 34.
TEST(DecimalTextToNumber, ReadsSignedDecimalText) {
    const DecimalCase cases[] = {
        {"-3600", -3600},          {"123", 123}, {"", 0}, {"0", 0}, {"0042", 42}, {"7", 7},
        {"2147483647", INT32_MAX}, {"-1", -1}};
    for (const DecimalCase& c : cases) {
        EXPECT_EQ(VTKC_DecimalTextToNumber(c.text), c.expected) << "'" << c.text << "'";
    }
}

} // namespace
} // namespace vtest
