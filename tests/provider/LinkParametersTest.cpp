// The query parameter names a page link template gives, and the reading of one request.
#include "provider/LinkParameters.h"

#include "../tools/case_name.h"

#include <gtest/gtest.h>
#include <map>

namespace velotrix::provider {
namespace {

// A row gives the template and page kind to parse, then the four names expected from it; field1
// and field3 are compared with fields[0] and fields[2], as the field list counts from 0.
struct TemplateCase {
    const char* name;
    const char* pathTemplate;
    PageKind kind;
    const char* serial;
    const char* code;
    const char* field1;
    const char* field3;
};

void PrintTo(const TemplateCase& tested, std::ostream* out) {
    *out << tested.name;
}

class LinkParametersTest : public ::testing::TestWithParam<TemplateCase> {};

// No row renames dtf8, so fields[7] must keep its default name in every case, whatever the
// template does to the other names.
TEST_P(LinkParametersTest, NamesComeFromThePlaceholdersOfTheQuery) {
    const TemplateCase& tested = GetParam();
    LinkParameters names = linkParameters(tested.pathTemplate, tested.kind);
    EXPECT_EQ(names.serialNumber, tested.serial);
    EXPECT_EQ(names.code, tested.code);
    EXPECT_EQ(names.fields[0], tested.field1);
    EXPECT_EQ(names.fields[2], tested.field3);
    EXPECT_EQ(names.fields[7], "dtf8");
}

// A name the template does not give keeps its default: serial, dtfN, and otp or sg by page kind.
// In AllRenamed, s=%_sg_% makes s the code's name. In the last row "a" has no equals sign,
// "=%_otp_%" has no name, userId and dtf9 match no field, and %_dtf1_%x has text after the
// placeholder, so only c=%_otp_% counts.
INSTANTIATE_TEST_SUITE_P(
    Templates, LinkParametersTest,
    ::testing::Values(
        TemplateCase{"NoLink", "", PageKind::EBanking, "serial", "otp", "dtf1", "dtf3"},
        TemplateCase{"NoQuery", "/ebanking", PageKind::ESignature, "serial", "sg", "dtf1", "dtf3"},
        TemplateCase{"DemoEBanking", "/ebanking?serial=%_serialNumber_%&otp=%_otp_%",
                     PageKind::EBanking, "serial", "otp", "dtf1", "dtf3"},
        TemplateCase{"DemoESignature",
                     "/esignature?serial=%_serialNumber_%&sg=%_sg_%&account=%_dtf1_%",
                     PageKind::ESignature, "serial", "sg", "account", "dtf3"},
        TemplateCase{"AllRenamed", "/p?s=%_sg_%&n=%_serialNumber_%&x=%_dtf3_%&y=%_dtf1_%",
                     PageKind::ESignature, "n", "s", "y", "x"},
        TemplateCase{"OtherKindsCodeIsNotTheCode", "/p?o=%_otp_%&g=%_sg_%", PageKind::EBanking,
                     "serial", "o", "dtf1", "dtf3"},
        TemplateCase{"PairsThatNameNothingAreSkipped",
                     "/p?a&=%_otp_%&u=%_userId_%&f=%_dtf9_%&k=%_dtf1_%x&c=%_otp_%",
                     PageKind::EBanking, "serial", "c", "dtf1", "dtf3"}),
    vtkc::test::CaseName());

TEST(PageRequest, ReadsTheNamedParametersAndTakesLeftPlaceholdersAsEmpty) {
    LinkParameters names = linkParameters("/p?n=%_serialNumber_%&s=%_sg_%&a=%_dtf1_%&b=%_dtf2_%",
                                          PageKind::ESignature);
    // The template renames the serial number to n, so the value under the default name serial must
    // be ignored. It says nothing of dtf3, which is therefore still read under its default name.
    const std::map<std::string, std::string> query = {{"n", "VLX1234567"}, {"s", "12345678"},
                                                      {"a", "1234"},       {"b", "%_dtf2_%"},
                                                      {"dtf3", "%_x"},     {"serial", "ignored"}};
    // The lookup returns an empty string for an absent name, which is how fields[3] comes out
    // empty: the query holds no dtf4.
    PageRequest request = readPageRequest(names, [&query](const std::string& name) {
        auto found = query.find(name);
        return found == query.end() ? std::string() : found->second;
    });
    EXPECT_EQ(request.serialNumber, "VLX1234567");
    EXPECT_EQ(request.code, "12345678");
    EXPECT_EQ(request.fields[0], "1234");
    EXPECT_EQ(request.fields[1], "") << "a placeholder the token left in the link";
    EXPECT_EQ(request.fields[2], "%_x") << "not a placeholder, a value";
    EXPECT_EQ(request.fields[3], "");
}

} // namespace
} // namespace velotrix::provider
