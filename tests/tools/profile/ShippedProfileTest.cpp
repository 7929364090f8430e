// The profiles that ship with the application: valid against the shipped DTD by xmllint's
// reading as well as ours, accepted for the demo host, and carrying the identifier that both
// tools make for it.
#include "ProfileFixtures.h"

#include <gtest/gtest.h>

namespace velotrix::test {
namespace {

// Runs the shipped profiles through xmllint and the command-line tools and judges them by exit
// code and by the name=value lines printed. The parameterised suite gets a label and a function
// returning the file's path, so the same checks run on the demo and the minimal profile, while two
// further tests look at the demo profile alone. The accept check and the identifier check share
// one host, so a shipped VELOTRIXID has to be the one made for 127.0.0.1.
constexpr char demoHost[] = "127.0.0.1";

// The path is held as a function, so it is worked out when a test body runs and not when the suite
// is registered.
struct ShippedProfile {
    const char* name;
    std::filesystem::path (*file)();
};

void PrintTo(const ShippedProfile& tested, std::ostream* out) {
    *out << tested.name;
}

class ShippedProfileTest : public testing::TestWithParam<ShippedProfile> {};

TEST_P(ShippedProfileTest, IsValidForXmllint) {
    const ProgramRun run = runXmllint(shippedDtd(), GetParam().file());
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

TEST_P(ShippedProfileTest, IsAcceptedAsADownloadFromTheDemoHost) {
    const ProgramRun run =
        runProfileTool({"check", GetParam().file().string(), "--host", demoHost});
    // Stops here on a failed run so that its error text is shown; value() would otherwise only
    // report missing lines.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.value("result"), "accepted");
    EXPECT_EQ(run.value("message"), "");
}

TEST_P(ShippedProfileTest, LoadsAtStartUpWithAGoodStaticVector) {
    const ProgramRun run = runProfileTool({"dump", GetParam().file().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.value("status"), "0");
    EXPECT_EQ(run.value("parseCode"), "0");
}

TEST_P(ShippedProfileTest, CarriesTheIdentifierBothToolsMakeForTheDemoHost) {
    const std::string inFile = elementText(readText(GetParam().file()), "VELOTRIXID");
    const ProgramRun profileTool = runProfileTool({"identifier", demoHost});
    const ProgramRun providerTool = runProviderTool({"identifier", demoHost});
    ASSERT_EQ(profileTool.exitCode, 0) << profileTool.err;
    ASSERT_EQ(providerTool.exitCode, 0) << providerTool.err;
    // The length is checked on its own because the two comparisons below would also hold if all
    // three texts were empty.
    EXPECT_EQ(inFile.size(), 40U);
    EXPECT_EQ(profileTool.value("identifier"), inFile);
    EXPECT_EQ(providerTool.value("identifier"), inFile);
}

INSTANTIATE_TEST_SUITE_P(Resources, ShippedProfileTest,
                         testing::Values(ShippedProfile{"Demo", demoProfile},
                                         ShippedProfile{"Minimal", minimalProfile}),
                         CaseName());

TEST(DemoProfileTest, StaticVectorIsTheProviderToolsDemoToken) {
    const ProgramRun makeSv = runProviderTool({"make-sv"});
    ASSERT_EQ(makeSv.exitCode, 0) << makeSv.err;
    EXPECT_EQ(elementText(readText(demoProfile()), "StaticVector"), makeSv.value("sv"));
}

TEST(DemoProfileTest, IsRejectedFromAnotherHost) {
    const ProgramRun run =
        runProfileTool({"check", demoProfile().string(), "--host", "demo.example.com"});
    // A rejected profile is a normal outcome of check: the exit code stays 0 and only the result
    // line tells.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.value("result"), "rejected");
    EXPECT_EQ(run.value("message"), "VELOTRIXID not correct. Please check your config file.");
}

} // namespace
} // namespace velotrix::test
