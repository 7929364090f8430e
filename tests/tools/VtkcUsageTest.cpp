// Command lines vtkc must refuse (exit 2) or accept, independent of the engine's results.
#include "case_name.h"
#include "test_records.h"
#include "vtkc_runner.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vtkc::test {
namespace {

const std::string SV = hex(validSv());
const std::string DV = hex(activeDv());
const std::string KEY = "00112233445566778899AABBCCDDEEFF";
// The parentheses matter: with braces the string would hold two characters, one with code 20 and a
// '1', instead of twenty ones.
const std::string FIELD_20(20, '1');

// Both fixtures below use this type, one for lines that must be refused and one for lines that
// must be accepted. The arguments exclude the program name.
struct CommandLine {
    const char* name;
    std::vector<std::string> arguments;
};

std::ostream& operator<<(std::ostream& stream, const CommandLine& line) {
    return stream << line.name;
}

class UsageErrorTest : public testing::TestWithParam<CommandLine> {};

// A refused line must leave standard output empty, so that a script reading the results never
// takes an error message for one. The reason and the usage text go to standard error.
TEST_P(UsageErrorTest, ExitsTwoWithAMessageAndNothingOnStandardOutput) {
    const VtkcRun run = runVtkc(GetParam().arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    ASSERT_NE(run.err, "");
    EXPECT_TRUE(run.err.starts_with("vtkc: ")) << run.err;
    EXPECT_NE(run.err.find("usage: vtkc"), std::string::npos) << run.err;
}

// Several cases lie just past a limit whose last good value is in the accepted table below.
// 2147483648 and -2147483649 are one beyond the signed 32-bit range, 4294967296 is 2 to the power
// 32, nine fields are one too many and so are twenty bytes in a field. Options are tied to
// commands as well: --now is refused by check-sv, which uses no clock, and --dv by info.
INSTANTIATE_TEST_SUITE_P(
    Vtkc, UsageErrorTest,
    testing::Values(
        CommandLine{"NoCommand", {}}, CommandLine{"UnknownCommand", {"frobnicate", SV}},
        CommandLine{"TooFewArguments", {"check-sv"}},
        CommandLine{"TooManyArguments", {"check-sv", SV, DV}},
        CommandLine{"DateTableWithAnArgument", {"date-table", "x"}},
        CommandLine{"ActivateOfflineWithFiveArguments",
                    {"activate-offline", SV, "1", "2", "-", "-"}},
        CommandLine{"SignatureWithNineFields",
                    {"signature", SV, DV, KEY, "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
        CommandLine{"ShiftNotANumber", {"response", SV, DV, KEY, "12x"}},
        CommandLine{"ShiftEmpty", {"response", SV, DV, KEY, ""}},
        CommandLine{"ShiftWithFraction", {"response", SV, DV, KEY, "1.5"}},
        CommandLine{"ShiftAbove32Bits", {"response", SV, DV, KEY, "2147483648"}},
        CommandLine{"ShiftBelow32Bits", {"signature", SV, DV, KEY, "-2147483649"}},
        CommandLine{"NowNotANumber", {"info", SV, DV, "--now", "soon"}},
        CommandLine{"NowAbove32Bits", {"response", SV, DV, KEY, "0", "--now", "4294967296"}},
        CommandLine{"NowWithoutValue", {"info", SV, DV, "--now"}},
        CommandLine{"NowTwice", {"info", SV, DV, "--now", "1", "--now", "2"}},
        CommandLine{"UnknownOption", {"check-sv", SV, "--verbose", "1"}},
        CommandLine{"NowOnACommandWithoutClock", {"check-sv", SV, "--now", "0"}},
        CommandLine{"DvOnACommandThatIsNotAnActivation", {"info", SV, DV, "--dv", DV}},
        CommandLine{"FieldOfTwentyBytes", {"signature", SV, DV, KEY, "0", "1", FIELD_20}}),
    CaseName{});

TEST(VtkcHelp, PrintsTheUsageOfEveryCommandOnStandardOutput) {
    const VtkcRun run = runVtkc({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    // Help that was asked for is not an error, so it goes to standard output with exit status 0
    // and standard error stays empty.
    EXPECT_EQ(run.err, "");
    for (const char* command : {"check-sv", "erase", "verify-password", "change-password",
                                "change-key", "response", "signature", "activate-offline",
                                "activate-online", "activate-ex", "info", "date-table"}) {
        // The two spaces before and the one after the name make this match a command's own usage
        // entry and not the same letters inside a longer word.
        EXPECT_NE(run.out.find(std::string("  ") + command + " "), std::string::npos) << command;
    }
}

// Lines the parser must let through to the engine: the exit status is 0 whatever the engine
// answers.
class AcceptedCommandLineTest : public testing::TestWithParam<CommandLine> {};

TEST_P(AcceptedCommandLineTest, RunsTheEngine) {
    const VtkcRun run = runVtkc(GetParam().arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // This must be an ASSERT, because front() on an empty list is undefined behaviour.
    ASSERT_FALSE(run.names().empty());
    // erase reports no result and starts with the dv line. For the other commands the result comes
    // first. The lookup needs at least one argument in every case of the table.
    EXPECT_EQ(run.names().front(), GetParam().arguments[0] == "erase" ? "dv" : "result");
}

// The smallest shift, -2147483648, and a negative --now are valid numbers, not options. Options
// may stand before the arguments, and "--" ends them, so the "--now" after it is a data field.
// Short, odd or empty record texts are no usage errors either: they are passed on, and the engine
// judges what was read from them.
INSTANTIATE_TEST_SUITE_P(
    Vtkc, AcceptedCommandLineTest,
    testing::Values(
        CommandLine{"NegativeShift", {"response", SV, DV, KEY, "-2147483648"}},
        CommandLine{"NegativeNow", {"info", SV, DV, "--now", "-1"}},
        CommandLine{"OptionBeforeArguments", {"info", "--now", "0", SV, DV}},
        CommandLine{"ShortAndOddRecords", {"info", "38031", "zz"}},
        CommandLine{"EmptyRecord", {"erase", ""}},
        CommandLine{"FieldOfNineteenBytes", {"signature", SV, DV, KEY, "0", std::string(19, '1')}},
        CommandLine{"EightFields",
                    {"signature", SV, DV, KEY, "0", "1", "2", "3", "4", "5", "6", "7", "8"}},
        CommandLine{"FieldAfterDoubleDash", {"signature", SV, DV, KEY, "0", "--", "--now"}},
        CommandLine{"ActivationWithDv", {"activate-online", "-", "-", "-", "-", "--dv", DV}}),
    CaseName{});

} // namespace
} // namespace vtkc::test
