// velotrix-profile dump: the start-up status of a file, and exactly the settings a profile
// changes, under the names the tool documents.
#include "ProfileFixtures.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace velotrix::test {
namespace {

// Compares whole names, not prefixes. Used where a line is expected to be absent, since
// ProgramRun::value would record a failure for a missing name.
bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

struct Expected {
    const char* name;
    const char* value;
};

// Checks a selection of the demo profile's settings in both directions: lines that must be there
// with their values, and names that must not be printed because nothing changed.
TEST(DumpTest, DemoProfileShowsItsOverrides) {
    const ProgramRun run = runProfileTool({"dump", demoProfile().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The values are the printed text. A value may hold equals signs of its own, as
    // eBankingUrl.path does; value() cuts a line at the first one, so the rest stays in the value.
    // The \\n in the contact text is a backslash and an n, the form dump gives a line break.
    const Expected expected[] = {
        {"status", "0"},
        {"identifier", "DB15BCFEE00023557D9DD6B9812510B5C18F6E17"},
        {"onlineActivation.enabled", "true"},
        {"onlineActivation.url.scheme", "http"},
        {"onlineActivation.url.authority", "127.0.0.1"},
        {"onlineActivation.url.port", "8480"},
        {"onlineActivation.url.path", "/activate/%_userID_%"},
        {"onlineActivation.xfadKey", "XFAD"},
        {"onlineActivation.returnCodeKey", "RC"},
        {"offlineActivation.enabled", "true"},
        {"signatureFields.DTF1.minLength", "4"},
        {"signatureFields.DTF1.maxLength", "12"},
        {"eBankingUrl.path", "/ebanking?serial=%_serialNumber_%&otp=%_otp_%"},
        {"synchronizeTime.serverTimeKey", "SERVERTIME"},
        {"onlineNewsUrls.4.scheme", "phone"},
        {"onlineNewsUrls.4.phone", "+15550100"},
        {"label.DefaultSectionTitle.color", "0,104,87"},
        {"label.DefaultSectionTitle.size", "22"},
        {"label.VelotrixViewLabelOTPMenu.text", "Velotrix Code"},
        {"text.VelotrixTitle", "Velotrix Demo"},
        {"text.ProviderInfoViewTextContact",
         "Visit:\\nwww.example.com\\ne-mail:\\nsupport@example.com"},
        {"borderColor", "0,104,87"},
    };
    for (const Expected& line : expected) {
        EXPECT_EQ(run.value(line.name), line.value) << line.name;
    }
    // Values the profile writes as they are by default, and entries it does not name.
    const std::vector<std::string> names = run.names();
    // The names show that dump decides setting by setting: label.DefaultSectionTitle prints its
    // color and size but not its align or bold, and news link 4 prints its scheme and phone but no
    // authority.
    for (const char* unchanged :
         {"label.DefaultSectionTitle.align", "label.DefaultSectionTitle.bold",
          "label.DefaultSectionTitle.fontName", "signatureFields.DTF3.minLength",
          "signatureFields.DTF4.maxLength", "label.DefaultSectionLabel.color",
          "text.CommonTextBack", "onlineNewsUrls.4.authority", "image.DefaultBackground.path"}) {
        EXPECT_FALSE(contains(names, unchanged)) << unchanged;
    }
}

// The demo profile has to carry the same static vector that the provider tool makes when run
// without further arguments. Neither exit code is checked, because value() records a failure if
// either line is missing.
TEST(DumpTest, StaticVectorIsShownAsRead) {
    const ProgramRun dump = runProfileTool({"dump", demoProfile().string()});
    const ProgramRun makeSv = runProviderTool({"make-sv"});
    EXPECT_EQ(dump.value("offlineActivation.staticVector"), makeSv.value("sv"));
}

TEST(DumpTest, MinimalProfileChangesOnlyTheIdentifier) {
    const ProgramRun run = runProfileTool({"dump", minimalProfile().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Compares the complete list in output order: three lines about the load itself, then the
    // identifier as the only setting. One extra changed setting would fail the test.
    EXPECT_EQ(run.names(),
              (std::vector<std::string>{"status", "parseCode", "detail", "identifier"}));
}

// Both results are kept as text because they are compared with what the tool prints.
struct StatusCase {
    const char* name;
    std::string document;
    const char* status;
    const char* parseCode;
};

void PrintTo(const StatusCase& tested, std::ostream* out) {
    *out << tested.name;
}

class DumpStatusTest : public testing::TestWithParam<StatusCase> {};

TEST_P(DumpStatusTest, ReportsTheStartUpStatusAndNothingUnread) {
    ScratchDirectory directory;
    const ProgramRun run =
        runProfileTool({"dump", directory.write("profile.xml", GetParam().document).string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.value("status"), GetParam().status);
    EXPECT_EQ(run.value("parseCode"), GetParam().parseCode);
    // Wrapped in std::string because status is a plain pointer; comparing it directly with a
    // literal would compare addresses.
    if (std::string(GetParam().status) != "0") {
        EXPECT_EQ(run.names(), (std::vector<std::string>{"status", "parseCode", "detail"}))
            << "a file that start-up does not read changes nothing";
        EXPECT_NE(run.value("detail"), "") << "the XML library's report explains the status";
    }
}

// The order of the parts matters: the identifier stands before the bad static vector and the
// signature field after it, so the output shows where reading stopped. The vector has five
// hexadecimal digits, which do not make whole bytes. The document still meets the DTD, hence
// status 0 in the table below.
const std::string partlyRead =
    documentWith("<VELOTRIXID>0123</VELOTRIXID><ActivationData><OfflineActivation enabled=\"yes\">"
                 "<StaticVector>38abc</StaticVector></OfflineActivation></ActivationData>"
                 "<SignatureData><SignatureDTFDef id=\"DTF1\" maxLength=\"9\"/></SignatureData>");

// Status and parse code answer different questions. The first three files fail while loading, with
// 2 for broken or empty XML and 1 for a breach of the DTD, and keep parse code 0. BadStaticVector
// loads with status 0, and only the reading of its values gives parse code 2.
INSTANTIATE_TEST_SUITE_P(
    Files, DumpStatusTest,
    testing::Values(StatusCase{"NotWellFormed", "<VelotrixCustomization><VELOTRIX>", "2", "0"},
                    StatusCase{"Empty", "", "2", "0"},
                    StatusCase{"NotValid", documentWith("<VELOTRIXID>0123</VELOTRIXID><Extra/>"),
                               "1", "0"},
                    StatusCase{"BadStaticVector", partlyRead, "0", "2"}),
    CaseName());

// Start-up stops reading at a bad static vector and keeps what came before it.
TEST(DumpTest, BadStaticVectorKeepsWhatWasReadBeforeIt) {
    ScratchDirectory directory;
    const ProgramRun run =
        runProfileTool({"dump", directory.write("profile.xml", partlyRead).string()});
    EXPECT_EQ(run.value("identifier"), "0123");
    // The bad vector itself is still shown, exactly as written. Only what follows it in the
    // document, here the DTF1 length, is left unread.
    EXPECT_EQ(run.value("offlineActivation.staticVector"), "38abc");
    EXPECT_FALSE(contains(run.names(), "signatureFields.DTF1.maxLength"));
}

TEST(DumpTest, TextsAreEscapedOntoOneLine) {
    ScratchDirectory directory;
    // The carriage return is written as a character reference because an XML parser turns a
    // literal one into a line feed before the application sees it.
    const std::string profile =
        documentWith("<CustomTexts><CustomText id=\"CommonTextBack\"><PlainText>a\\b\tc&#13;d\ne"
                     "</PlainText></CustomText></CustomTexts>");
    const ProgramRun run =
        runProfileTool({"dump", directory.write("profile.xml", profile).string()});
    // The backslash is doubled, and tab, carriage return and line feed each become a backslash and
    // a letter. An unescaped line feed would split the value over two lines and break the
    // name=value output.
    EXPECT_EQ(run.value("text.CommonTextBack"), "a\\\\b\\tc\\rd\\ne");
}

} // namespace
} // namespace velotrix::test
