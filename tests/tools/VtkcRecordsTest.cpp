// check-sv, erase, date-table and info: records read with the store-side reader, written in
// upper-case hexadecimal, and the fixed clock of --now.
#include "case_name.h"
#include "test_records.h"
#include "vtkc/vtkc.h"
#include "vtkc_runner.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vtkc::test {
namespace {

using Names = std::vector<std::string>;

// The lambda takes an unsigned char because std::tolower is undefined for negative values other
// than EOF, which a plain char can hold.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

struct SvCase {
    const char* name;
    // The record is kept as text, not as a Record, so that a case can also hold short, odd or
    // malformed input.
    std::string text;
    int result;
};

std::ostream& operator<<(std::ostream& stream, const SvCase& svCase) {
    return stream << svCase.name;
}

// A valid record with a single byte replaced, so that an error in the result can be traced to that
// byte. The index must lie inside the record.
Record svWithByte(size_t index, uint8_t value) {
    Record sv = validSv();
    sv[index] = value;
    return sv;
}

// Position counts characters, two to a byte, so position 4 is the high digit of byte 2. It must be
// less than the length of the text.
std::string withCharacter(std::string text, size_t position, char c) {
    text[position] = c;
    return text;
}

class CheckSvTest : public testing::TestWithParam<SvCase> {};

TEST_P(CheckSvTest, PrintsOnlyTheEngineResult) {
    const VtkcRun run = runVtkc({"check-sv", GetParam().text});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The full output is compared, so an extra line such as a printed record would fail the test.
    EXPECT_EQ(run.out, "result=" + std::to_string(GetParam().result) + "\n");
}

// The result of a truncated text shows how far it gets. An empty text already fails on the length
// byte, "38" passes that and fails on the version, and "38030" passes both and fails on the data
// length, its last digit being only half a byte.
INSTANTIATE_TEST_SUITE_P(
    Vtkc, CheckSvTest,
    testing::Values(SvCase{"Valid", hex(validSv()), VTKC_OK},
                    SvCase{"ValidInLowerCase", lowerCase(hex(validSv())), VTKC_OK},
                    SvCase{"WrongLengthByte", hex(svWithByte(0, 0x37)), VTKC_ERR_SV_LENGTH},
                    SvCase{"MinimumPasswordOne", hex(svWithByte(24, 1)), VTKC_ERR_SV_MIN_PASSWORD},
                    SvCase{"Application1EnabledTwo", hex(svWithByte(38, 2)),
                           VTKC_ERR_SV_APP_ENABLED},
                    // The reader stops at the first non-digit: only bytes 0 and 1 are read.
                    SvCase{"StopsAtABadCharacter", withCharacter(hex(validSv()), 4, 'x'),
                           VTKC_ERR_SV_DATA_LENGTH},
                    SvCase{"ShortText", "38", VTKC_ERR_SV_VERSION},
                    SvCase{"OddText", "38030", VTKC_ERR_SV_DATA_LENGTH},
                    SvCase{"Empty", "", VTKC_ERR_SV_LENGTH}),
    CaseName{});

TEST(VtkcErase, KeepsSerialDigitsAndCountersAndZeroesTheRest) {
    Record dv{};
    for (size_t i = 0; i < dv.size(); ++i) {
        // Bytes 0 to 55 get the values 0xA0 to 0xD7, all different and none zero. A byte that is
        // wrongly cleared, kept or moved therefore shows up in the comparison.
        dv[i] = static_cast<uint8_t>(0xA0 + i);
    }
    dv[1] = 1;
    Record expected = dv;
    // The pairs name the first and last byte of each cleared range, both included, hence the + 1
    // for std::fill, whose end is exclusive. Bytes 2 to 8, 33 to 37 and 41 to 45 lie between the
    // ranges and must survive.
    for (const auto& [first, last] :
         std::array<std::pair<size_t, size_t>, 4>{{{0, 1}, {9, 32}, {38, 40}, {46, 55}}}) {
        std::fill(expected.begin() + static_cast<long>(first),
                  expected.begin() + static_cast<long>(last) + 1, uint8_t{0});
    }

    // The input is in lower case and the expected output in upper case, so the run also checks
    // that the reader accepts both.
    const VtkcRun run = runVtkc({"erase", lowerCase(hex(dv))});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.names(), Names{"dv"});
    EXPECT_EQ(run.value("dv"), hex(expected));
}

TEST(VtkcDateTable, PrintsTheEnginePermutationAsUpperCaseHex) {
    std::array<uint8_t, 256> table{};
    // The reference table comes from a direct call to the engine, so the comparison below tests
    // only how the tool prints it.
    VTKC_GetDatePermutation(table.data());

    const VtkcRun run = runVtkc({"date-table"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.names(), Names{"table"});
    const std::string text = run.value("table");
    // Two digits for each of the 256 entries.
    ASSERT_EQ(text.size(), 512u);
    EXPECT_EQ(text, hex(table));

    // 256 entries can cover all 256 byte values only if none occurs twice, so it is enough to see
    // each value once.
    std::array<bool, 256> seen{};
    for (const uint8_t entry : table) {
        seen[entry] = true;
    }
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](bool s) { return s; }))
        << "the table is not a permutation";
}

// Application 1 counting events and using time (LT_TI_USED), counter 70 000.
struct InfoRecords {
    Record sv = validSv();
    Record dv = activeDv();
    InfoRecords() {
        setApp1Flags(sv, 0x0000E000);
        // Sets the three low bytes of the counter to 0x011170, which is 70000. The value is above
        // 65535 on purpose for the info test.
        dv[35] = 0x01;
        dv[36] = 0x11;
        dv[37] = 0x70;
    }
};

TEST(VtkcInfo, PrintsSerialCountersAndTheClockOfNow) {
    const InfoRecords records;
    const VtkcRun run = runVtkc({"info", hex(records.sv), hex(records.dv), "--now", "1254751389"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // count1 shows only the low 16 bits of the counter: 70000 - 65536 = 4464, or 0x1170.
    // Application 2 has no count to show, so its line stays but is empty. The clock is the value
    // of --now written as a UTC date.
    EXPECT_EQ(run.out, "result=0\n"
                       "serial=VTX1234567\n"
                       "count1=4464\n"
                       "count2=\n"
                       "clock=Mon Oct 05 14:03:09 2009\n");
}

TEST(VtkcInfo, NowFixesTheClock) {
    const InfoRecords records;
    const std::vector<std::string> arguments{"info", hex(records.sv), hex(records.dv), "--now",
                                             "951782400"};
    // With --now the clock no longer follows the system time, so two runs must print the same
    // output.
    const VtkcRun first = runVtkc(arguments);
    const VtkcRun second = runVtkc(arguments);
    EXPECT_EQ(first.value("clock"), "Tue Feb 29 00:00:00 2000");
    EXPECT_EQ(second.out, first.out);

    // 951868799 is 86399 seconds after the first time, the last second of the same day. The day is
    // 29 February 2000, which exists because a century year divisible by 400 is a leap year.
    const VtkcRun later = runVtkc({"info", hex(records.sv), hex(records.dv), "--now", "951868799"});
    EXPECT_EQ(later.value("clock"), "Tue Feb 29 23:59:59 2000");
}

TEST(VtkcInfo, PrintsOnlyTheResultOnFailure) {
    Record dv = activeDv();
    // Byte 5 is one of the serial number's digits. A letter there makes the engine fail before
    // anything but the result is printed.
    dv[5] = 'x';
    const VtkcRun run = runVtkc({"info", hex(validSv()), hex(dv), "--now", "0"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "result=" + std::to_string(VTKC_ERR_SERIAL_NOT_DIGITS) + "\n");
}

} // namespace
} // namespace vtkc::test
