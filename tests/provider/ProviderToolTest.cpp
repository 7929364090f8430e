// The velotrix-provider binary: output lines, exit codes, and a round trip through the
// engine in this process between its mint and verify commands.
#include "ProgramRun.h"
#include "TokenHarness.h"
#include "provider/DemoToken.h"
#include "provider/Hex.h"
#include "provider/StaticVectorBuilder.h"
#include "vtkc/vtkc.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace velotrix::provider {
namespace {

using ToolRun = test::ProgramRun;

ToolRun runTool(const std::vector<std::string>& args) {
    return test::runProgram(VELOTRIX_PROVIDER_TOOL, args);
}

// Counts newline characters, so a last line that is not ended by one does not count. The usage
// test relies on this: an error message must be one line and end with a newline.
size_t lineCount(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Thirty-two hexadecimal digits, that is 16 bytes. It serves as the minting seed and, in the usage
// cases, as a well-formed token secret, so that another argument is the one at fault.
constexpr const char* SEED = "00112233445566778899AABBCCDDEEFF";
// Given to the engine's clock in this process and to the tool as --now, so both sides count time
// steps from the same moment.
constexpr int32_t CLOCK = 1400000000;

// The demo vector built in this process, used both as the argument of the other commands and as
// the text make-sv must print.
std::string demoSvText() {
    return toHex(buildStaticVector(demoTokenParams()).sv);
}

TEST(ProviderTool, HelpDescribesEveryCommand) {
    ToolRun run = runTool({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* command : {"make-sv", "mint-offline", "mint-online", "verify"}) {
        EXPECT_NE(run.out.find(command), std::string::npos) << command;
    }
    EXPECT_EQ(runTool({"verify", "--help"}).exitCode, 0);
}

// A command line the tool cannot use ends with exit code 2, one line on standard error and nothing
// on standard output. Each row has its own fault, such as an option without its value, a seed of
// one byte, application 3, or a data field given for application 1. A value that is readable but
// refused by the engine is a different matter: it gives a result line and exit code 0.
TEST(ProviderTool, UsageErrorsExitWithTwoAndOneLineOnStandardError) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"mint-everything"},
        {"make-sv", "--colour", "red"},
        {"make-sv", "--tries"},
        {"make-sv", "--tries", "three"},
        {"make-sv", "--secret", "0011"},
        {"make-sv", "--app1", "0200E002:6:0:0"},
        {"mint-offline", demoSvText()},
        {"mint-offline", "00FF", "1234567"},
        {"mint-offline", demoSvText(), "1234567", "--seed", "12"},
        {"mint-online", demoSvText(), "1234567"},
        {"verify", demoSvText(), "00", "1", "123456"},
        {"verify", demoSvText(), SEED, "3", "123456"},
        {"verify", demoSvText(), SEED, "1", "123456", "FIELD"},
        {"verify", demoSvText(), SEED, "1", "123456", "--window", "-1"},
    };
    for (const auto& args : cases) {
        ToolRun run = runTool(args);
        std::string shown = args.empty() ? "(none)" : args[0] + " ...";
        EXPECT_EQ(run.exitCode, 2) << shown;
        EXPECT_EQ(run.out, "") << shown;
        EXPECT_EQ(lineCount(run.err), 1u) << shown << ": " << run.err;
    }
}

// Without options make-sv must give exactly the demo token, so a change to demoTokenParams has to
// reach the tool as well.
TEST(ProviderTool, MakeSvPrintsTheDemoTokenAndReportsEngineCodes) {
    ToolRun demo = runTool({"make-sv"});
    EXPECT_EQ(demo.exitCode, 0);
    EXPECT_EQ(demo.value("result"), "0");
    EXPECT_EQ(demo.value("sv"), demoSvText());

    // The lower-case e0 must be read as 0xE0. In the --app1 text the first part is the flags in
    // hexadecimal, and the 8, 2 and 1 after it return as the two lengths and the encoding of the
    // expected application.
    ToolRun custom = runTool({"make-sv", "--prefix", "ABC", "--format", "e0", "--app2", "off",
                              "--app1", "0000A000:8:2:0:1:0"});
    EXPECT_EQ(custom.value("result"), "0");
    StaticVectorParams params = demoTokenParams();
    params.serialPrefix = "ABC";
    params.activationFormat = 0xE0;
    params.app2.enabled = false;
    // --app1 keeps the application's options byte.
    params.app1 = {true, 0x0000A000, false, 8, 2, false, 1, demoTokenParams().app1.options};
    EXPECT_EQ(custom.value("sv"), toHex(buildStaticVector(params).sv));

    // A minimum password length of 1 parses as a number, so it is no usage error: the engine's
    // code is the result, the exit code stays 0 and sv is empty.
    ToolRun invalid = runTool({"make-sv", "--min-password", "1"});
    EXPECT_EQ(invalid.exitCode, 0);
    EXPECT_EQ(invalid.value("result"), std::to_string(VTKC_ERR_SV_MIN_PASSWORD));
    EXPECT_EQ(invalid.value("sv"), "");
    EXPECT_EQ(runTool({"make-sv", "--format", "C0"}).value("result"),
              std::to_string(VTKC_ERR_SV_ACTIVATION_FORMAT));
}

// The whole output is compared for the seeded runs, but only code1 for the random ones, because
// lines such as the serial are the same in both.
TEST(ProviderTool, SeedMakesMintingDeterministicAndItsAbsenceDoesNot) {
    std::vector<std::string> seeded = {"mint-offline", demoSvText(), "7654321", "--seed", SEED};
    EXPECT_EQ(runTool(seeded).out, runTool(seeded).out);
    std::vector<std::string> random = {"mint-offline", demoSvText(), "7654321"};
    EXPECT_NE(runTool(random).value("code1"), runTool(random).value("code1"));
}

// The tool mints, the engine in this process activates and generates, and the tool verifies. The
// early checks are ASSERTs because the later steps use the minted values.
TEST(ProviderTool, MintedOfflineCodeActivatesAndVerifyAcceptsTheTokensResponse) {
    ToolRun minted = runTool({"mint-offline", demoSvText(), "7654321", "--seed", SEED});
    ASSERT_EQ(minted.exitCode, 0);
    ASSERT_EQ(minted.value("result"), "0");
    EXPECT_EQ(minted.value("svtext"), demoSvText());
    EXPECT_EQ(minted.value("serial"), "7654321");
    EXPECT_EQ(minted.value("code1").size(), 20u);
    EXPECT_EQ(minted.value("code2"), "");
    ASSERT_EQ(minted.value("secret").size(), 32u);

    // Must exist before the response is generated and live until the test ends, since the engine
    // reads its time through it. With --now at the same value the match lies at step 0.
    testing::FixedClock clock(CLOCK);
    testing::Token token;
    ASSERT_EQ(testing::activateOffline(token, minted.value("svtext"), minted.value("serial"),
                                       minted.value("code1"), ""),
              0);
    testing::Generated otp = testing::generate(token, 1);
    ASSERT_EQ(otp.code, 0);

    std::vector<std::string> verify = {"verify",     demoSvText(), minted.value("secret"), "1",
                                       otp.response, "--now",      std::to_string(CLOCK)};
    ToolRun accepted = runTool(verify);
    EXPECT_EQ(accepted.exitCode, 0);
    EXPECT_EQ(accepted.value("result"), "0");
    EXPECT_EQ(accepted.value("step"), "0");
    EXPECT_EQ(accepted.value("counter"), "1");

    // Stored counter 1: the same response is a replay.
    verify.insert(verify.end(), {"--counter", "1"});
    ToolRun replay = runTool(verify);
    EXPECT_EQ(replay.exitCode, 0);
    EXPECT_EQ(replay.value("result"), "1");
    EXPECT_EQ(replay.value("step"), "");
    EXPECT_EQ(replay.value("counter"), "");

    const std::vector<std::string> fields = {"100", "2222"};
    testing::Generated signature = testing::generate(token, 2, fields);
    ASSERT_EQ(signature.code, 0);
    // No --now is passed here, so this match cannot rest on the tool being told CLOCK.
    ToolRun signed_ = runTool(
        {"verify", demoSvText(), minted.value("secret"), "2", signature.response, "100", "2222"});
    EXPECT_EQ(signed_.value("result"), "0");
    ToolRun badField = runTool(
        {"verify", demoSvText(), minted.value("secret"), "2", signature.response, "100", "22G2"});
    EXPECT_EQ(badField.exitCode, 0);
    EXPECT_EQ(badField.value("result"), std::to_string(VTKC_ERR_FIELD_ALPHABET));
}

// The 146 characters of xfad equal the data length the builder writes for format 0xD2. Comparing
// the secret deciphered from the activated token with the printed one shows that both sides hold
// the same key, which a successful activation code alone would not.
TEST(ProviderTool, MintedOnlineDataActivatesWithItsPassword) {
    ToolRun minted = runTool({"mint-online", demoSvText(), "7654321", "pass.word", "--seed", SEED});
    ASSERT_EQ(minted.value("result"), "0");
    ASSERT_EQ(minted.value("xfad").size(), 146u);
    testing::Token token;
    ASSERT_EQ(VTKC_ActivateOnline(minted.value("xfad").c_str(), "pass.word",
                                  testing::TOKEN_PASSWORD, nullptr, token.sv.data(),
                                  token.dv.data()),
              0);
    EXPECT_EQ(toHex(testing::storedTokenSecret(token)), minted.value("secret"));

    // Five digits where the other calls give seven: the engine's code is reported as a result with
    // exit code 0, and no activation data is printed.
    ToolRun badSerial = runTool({"mint-online", demoSvText(), "76543", "pass.word"});
    EXPECT_EQ(badSerial.exitCode, 0);
    EXPECT_EQ(badSerial.value("result"), std::to_string(VTKC_ERR_SERIAL_NOT_DIGITS));
    EXPECT_EQ(badSerial.value("xfad"), "");
}

} // namespace
} // namespace velotrix::provider
