// velotrix-profile and velotrix-provider identifier on the command line: exit codes, error
// lines, the --dtd option, and that checking never changes the file checked.
#include "ProfileFixtures.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>

namespace velotrix::test {
namespace {

// Drives the two command-line tools as a user would and checks what they return, print and leave
// on disk. Table-driven cases cover wrong command lines, which must give exit code 2, no output
// and one error line; lineCount supports this by counting newline characters, so an unfinished
// last line would not count. The remaining tests write profiles or DTDs into a scratch directory,
// run a tool on them and compare the printed result. The identifier tests feed what one tool makes
// into the other, so both have to agree on how a host is turned into an identifier.
size_t lineCount(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Paths in the table become strings through the implicit conversion of std::filesystem::path,
// which gives std::string only where native paths are made of char.
struct UsageCase {
    const char* name;
    std::vector<std::string> arguments;
};

void PrintTo(const UsageCase& tested, std::ostream* out) {
    *out << tested.name;
}

class UsageErrorTest : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrorTest, ExitsWithTwoAndOneErrorLine) {
    const ProgramRun run = runProfileTool(GetParam().arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(lineCount(run.err), 1U) << run.err;
    // A backward search from position 0 can match only at the very start, so this is a prefix
    // test: 0 on a match, npos otherwise.
    EXPECT_EQ(run.err.rfind("velotrix-profile: ", 0), 0U) << run.err;
}

// The files meant to be missing are relative names, so these cases rely on the working directory
// holding no file called no-such-profile.xml or no-such.dtd.
INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageErrorTest,
    testing::Values(
        UsageCase{"NoCommand", {}}, UsageCase{"UnknownCommand", {"lint"}},
        UsageCase{"CheckWithoutHost", {"check", demoProfile()}},
        UsageCase{"CheckWithoutFile", {"check", "--host", "127.0.0.1"}},
        UsageCase{"CheckWithEmptyHost", {"check", demoProfile(), "--host", ""}},
        UsageCase{"CheckOfAMissingFile", {"check", "no-such-profile.xml", "--host", "127.0.0.1"}},
        UsageCase{"CheckWithAMissingDtd",
                  {"check", demoProfile(), "--host", "127.0.0.1", "--dtd", "no-such.dtd"}},
        UsageCase{"DumpWithTwoFiles", {"dump", demoProfile(), minimalProfile()}},
        UsageCase{"DumpWithUnknownOption", {"dump", demoProfile(), "--verbose", "1"}},
        UsageCase{"DumpOptionWithoutValue", {"dump", demoProfile(), "--dtd"}},
        UsageCase{"PreviewIsAProgramOfItsOwn", {"preview", demoProfile(), "--out", "pictures"}},
        UsageCase{"IdentifierWithoutHost", {"identifier"}},
        UsageCase{"IdentifierWithTwoHosts", {"identifier", "a.example.com", "b.example.com"}}),
    CaseName());

TEST(UsageTest, HelpNamesEveryCommand) {
    const ProgramRun run = runProfileTool({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* command :
         {"check FILE --host HOST", "dump FILE", "identifier HOST", "--dtd"}) {
        EXPECT_NE(run.out.find(command), std::string::npos) << command;
    }
    // Asking for help after a command gives the same text as asking without one.
    EXPECT_EQ(runProfileTool({"check", "--help"}).out, run.out);
}

TEST(UsageTest, DtdOptionReplacesTheShippedDtd) {
    ScratchDirectory directory;
    // A stricter DTD than the shipped one: VELOTRIX must hold an E-Banking link.
    std::string strict = readText(shippedDtd());
    const size_t optional = strict.find("EBankingData?,");
    // Without this stop a failed search would go unnoticed: npos + 12 wraps round to 11, and erase
    // would drop an unrelated character.
    ASSERT_NE(optional, std::string::npos);
    // Removes only the question mark: the name has 12 letters, so the character at optional + 12
    // goes and "EBankingData?," becomes "EBankingData,", which makes the element required.
    strict.erase(optional + std::string("EBankingData").size(), 1);
    const std::filesystem::path dtd = directory.write("strict.dtd", strict);
    const ProgramRun shipped = runProfileTool({"dump", minimalProfile()});
    const ProgramRun replaced = runProfileTool({"dump", minimalProfile(), "--dtd", dtd});
    // Both runs dump the same profile, so the DTD is the only thing that can turn status 0 into 1.
    EXPECT_EQ(shipped.value("status"), "0");
    EXPECT_EQ(replaced.value("status"), "1");
}

TEST(UsageTest, RejectedCheckLeavesTheFileInPlace) {
    ScratchDirectory directory;
    const std::string text = documentWith("<Extra/>");
    const std::filesystem::path file = directory.write("profile.xml", text);
    const ProgramRun run = runProfileTool({"check", file, "--host", "127.0.0.1"});
    EXPECT_EQ(run.value("result"), "rejected");
    EXPECT_EQ(readText(file), text);
}

// A file beyond the largest profile the application reads is refused before it is read: a
// 50 MB one of empty elements used to cost gigabytes.
TEST(UsageTest, OversizedProfileIsRefusedAtOnce) {
    ScratchDirectory directory;
    std::string text = documentWith("<CustomTexts>");
    text.reserve(50u << 20);
    // Each element adds 20 bytes, so it takes about 2.6 million of them to reach 52428800 bytes,
    // fifty times the limit named in the message below.
    while (text.size() < (50u << 20)) {
        text += "<CustomText id=\"x\"/>";
    }
    const std::filesystem::path file = directory.write("huge.xml", text);
    for (const char* command : {"check", "dump"}) {
        const auto start = std::chrono::steady_clock::now();
        // The comparison goes through std::string because two char pointers would be compared by
        // address. Only check takes a host.
        const ProgramRun run = command == std::string("check")
                                   ? runProfileTool({command, file, "--host", "127.0.0.1"})
                                   : runProfileTool({command, file});
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << command;
        EXPECT_EQ(run.exitCode, 2) << command;
        // Exit code 2 also stands for usage errors, so the message is needed to show that the size
        // was the reason.
        EXPECT_NE(run.err.find("is larger than 1048576 bytes"), std::string::npos) << run.err;
    }
}

// An identifier made by either tool for a host is accepted for that host and no other; the
// provider tool makes any of the twenty candidates the application tries.
TEST(IdentifierTest, MadeForAHostIsAcceptedFromThatHostOnly) {
    ScratchDirectory directory;
    // Takes the last valid index and a host in mixed case; the checks below spell the host
    // differently, so letter case must not matter.
    const ProgramRun last = runProviderTool({"identifier", "Demo.Example.COM", "--index", "20"});
    ASSERT_EQ(last.exitCode, 0) << last.err;
    for (const std::string& identifier :
         {elementText(identifierElementFor("demo.example.com"), "VELOTRIXID"),
          last.value("identifier")}) {
        const std::filesystem::path file = directory.write(
            "profile.xml", documentWith("<VELOTRIXID>" + identifier + "</VELOTRIXID>"));
        const ProgramRun own = runProfileTool({"check", file, "--host", "DEMO.example.com"});
        const ProgramRun other = runProfileTool({"check", file, "--host", "127.0.0.1"});
        EXPECT_EQ(own.value("result"), "accepted") << identifier;
        EXPECT_EQ(other.value("result"), "rejected") << identifier;
    }
}

TEST(IdentifierTest, CandidatesDifferAndTheIndexIsChecked) {
    const ProgramRun first = runProviderTool({"identifier", "example.com"});
    const ProgramRun second = runProviderTool({"identifier", "example.com", "--index", "2"});
    EXPECT_NE(first.value("identifier"), second.value("identifier"));
    EXPECT_EQ(first.value("identifier"),
              runProfileTool({"identifier", "EXAMPLE.com"}).value("identifier"));
    // 0 and 21 lie just outside the valid range of 1 to 20, and x is no number at all.
    for (const char* index : {"0", "21", "x"}) {
        EXPECT_EQ(runProviderTool({"identifier", "example.com", "--index", index}).exitCode, 2)
            << index;
    }
    EXPECT_EQ(runProviderTool({"identifier"}).exitCode, 2);
}

} // namespace
} // namespace velotrix::test
