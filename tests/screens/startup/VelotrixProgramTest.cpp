// The velotrix program's command line: help and usage errors need no display and start no
// screen.
#include "ProgramRun.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using velotrix::test::runProgram;

// Help goes to the standard output and counts as success, so the error output must stay empty.
TEST(VelotrixProgram, HelpNamesEveryOption) {
    const auto run = runProgram(VELOTRIX_PROGRAM, {"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option : {"--app-dir DIR", "--size WxH", "--help"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(run.err, "");
}

TEST(VelotrixProgram, UsageErrorsAreOneLineAndExitTwo) {
    struct Case {
        std::vector<std::string> arguments;
        const char* mentions;
    };
    // Each row is wrong in another way: unknown option, stray argument, missing value, size
    // without a height, well-formed but refused size, missing directory, and an option given
    // twice.
    const Case cases[] = {
        {{"--colour", "red"}, "--colour"},
        {{"extra"}, "extra"},
        {{"--size"}, "--size"},
        {{"--size", "480"}, "480"},
        {{"--size", "10x10"}, "10x10"},
        {{"--app-dir", "/nonexistent/velotrix-test"}, "/nonexistent/velotrix-test"},
        {{"--app-dir", ".", "--app-dir", "."}, "--app-dir"},
    };
    for (const Case& c : cases) {
        const auto run = runProgram(VELOTRIX_PROGRAM, c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.mentions;
        EXPECT_EQ(run.out, "") << c.mentions;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // check.
        EXPECT_EQ(run.err.rfind("velotrix: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
        // The first line break must be the last character. Empty text would pass this check, as
        // both sides become npos, but it already fails the prefix check.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    }
}

} // namespace
