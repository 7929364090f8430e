// The verification body is read strictly: every malformed or unexpected body is refused with
// a message, and a well-formed one comes through exactly.
#include "server/VerifyBody.h"

#include "../tools/case_name.h"

#include <gtest/gtest.h>

namespace velotrix::test {
namespace {

struct BodyCase {
    const char* name;
    const char* body;
    const char* errorPart; // nullptr: accepted
};

void PrintTo(const BodyCase& tested, std::ostream* out) {
    *out << tested.name;
}

class VerifyBodyTest : public ::testing::TestWithParam<BodyCase> {};

TEST_P(VerifyBodyTest, RefusesWhatIsNotAVerificationRequest) {
    const BodyCase& tested = GetParam();
    std::string error;
    std::optional<server::VerifyBody> body = server::parseVerifyBody(tested.body, error);
    if (tested.errorPart == nullptr) {
        EXPECT_TRUE(body) << error;
    } else {
        EXPECT_FALSE(body);
        EXPECT_NE(error.find(tested.errorPart), std::string::npos) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VerifyBodyTest,
    ::testing::Values(
        BodyCase{"OneTimePassword", R"({"serial":"VLX1234567","application":1,"code":"123456"})",
                 nullptr},
        BodyCase{"Signature",
                 R"({"serial":"VLX1234567","application":2,"code":"12345678","fields":["1","2"]})",
                 nullptr},
        BodyCase{"NotJson", "serial=VLX1234567", "not JSON"},
        BodyCase{"TruncatedJson", R"({"serial":"VLX1234567")", "not JSON"},
        BodyCase{"Array", R"(["VLX1234567"])", "object"},
        BodyCase{"UnknownMember",
                 R"({"serial":"VLX1234567","application":1,"code":"1","counter":5})",
                 "unknown member"},
        BodyCase{"MissingSerial", R"({"application":1,"code":"1"})", "serial"},
        BodyCase{"NumericSerial", R"({"serial":1234567,"application":1,"code":"1"})", "serial"},
        BodyCase{"LongSerial",
                 R"({"serial":"VLX12345678901234567890123456789012","application":1,"code":"1"})",
                 "serial"},
        BodyCase{"ApplicationThree", R"({"serial":"VLX1234567","application":3,"code":"1"})",
                 "application"},
        BodyCase{"ApplicationAsText", R"({"serial":"VLX1234567","application":"1","code":"1"})",
                 "application"},
        BodyCase{"ApplicationFraction", R"({"serial":"VLX1234567","application":1.5,"code":"1"})",
                 "application"},
        BodyCase{"EmptyCode", R"({"serial":"VLX1234567","application":1,"code":""})", "code"},
        BodyCase{"FieldsForApplicationOne",
                 R"({"serial":"VLX1234567","application":1,"code":"1","fields":["1"]})",
                 "application 1"},
        BodyCase{
            "NineFields",
            R"({"serial":"V","application":2,"code":"1","fields":["1","2","3","4","5","6","7","8","9"]})",
            "at most 8"},
        BodyCase{"LongField",
                 R"({"serial":"V","application":2,"code":"1","fields":["12345678901234567890"]})",
                 "19 bytes"},
        BodyCase{"FieldNotText", R"({"serial":"V","application":2,"code":"1","fields":[12]})",
                 "19 bytes"},
        BodyCase{"FieldWithNul",
                 R"({"serial":"V","application":2,"code":"1","fields":["a\u0000b"]})", "19 bytes"}),
    vtkc::test::CaseName());

} // namespace
} // namespace velotrix::test
