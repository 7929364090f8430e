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
    // Must not be empty for a refusal, since searching for an empty string succeeds at position 0
    // in whatever message came back.
    const char* errorPart; // nullptr: accepted
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// BodyCase. Without it a failing row would be shown as the raw bytes of three pointers.
void PrintTo(const BodyCase& tested, std::ostream* out) {
    *out << tested.name;
}

// Each table needs a fixture class of its own, as TestWithParam fixes one parameter type. The
// separate suite names also let both instantiations use the prefix Cases.
class VerifyBodyTest : public ::testing::TestWithParam<BodyCase> {};

TEST_P(VerifyBodyTest, RefusesWhatIsNotAVerificationRequest) {
    const BodyCase& tested = GetParam();
    std::string error;
    std::optional<server::VerifyBody> body = server::parseVerifyBody(tested.body, error);
    // An accepted row proves only that some body came back. Members are compared in
    // PlainReaderAgreesWithTheJsonLibrary, where the OneTimePassword body appears again.
    if (tested.errorPart == nullptr) {
        EXPECT_TRUE(body) << error;
    } else {
        EXPECT_FALSE(body);
        EXPECT_NE(error.find(tested.errorPart), std::string::npos) << error;
    }
}

// LongField has 20 bytes where 19 are allowed, NineFields one field more than the 8 allowed, and
// LongSerial 35 characters where LongestSerialAndCode below has 32 accepted. Keep a refused row to
// one broken rule: with two, the fragment found would depend on the order in which the reader
// checks them.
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

// The server reads the bodies clients write without building a JSON document and leaves
// every other body to the JSON library: both readers must give the same request, and a body
// the plain reader declines must get exactly the library's answer, its message included.
struct ReaderCase {
    const char* name;
    // Rows with real tabs, line ends or bytes above 127 are ordinary literals, because a raw
    // literal would keep \t as two characters. There a \x escape swallows every hex digit after
    // it: \xa9t ends at the t, but \xa9 followed by a letter from a to f would need the literal
    // split.
    const char* body;
    // False means only that the plain reader declines. Whether the request is then accepted is
    // taken from readVerifyBodyDocument at run time, so a declined row such as EscapedSerial does
    // not state it.
    bool plain; // in the form the plain reader takes
};

void PrintTo(const ReaderCase& tested, std::ostream* out) {
    *out << tested.name;
}

class VerifyBodyReadersTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(VerifyBodyReadersTest, PlainReaderAgreesWithTheJsonLibrary) {
    const ReaderCase& tested = GetParam();
    // Kept apart from the message of parseVerifyBody below, since the two texts are compared with
    // each other.
    std::string documentError;
    const std::optional<server::VerifyBody> document =
        server::readVerifyBodyDocument(tested.body, documentError);
    const std::optional<server::VerifyBody> plain = server::readPlainVerifyBody(tested.body);
    // Pins which bodies take the short way. A plain reader that began to decline good bodies would
    // leave every later comparison passing, as the library would answer for it.
    ASSERT_EQ(plain.has_value(), tested.plain);
    std::string error;
    const std::optional<server::VerifyBody> parsed = server::parseVerifyBody(tested.body, error);
    // Fatal on a mismatch, because the code after it tests document alone and then dereferences
    // both optionals.
    ASSERT_EQ(parsed.has_value(), document.has_value()) << error << documentError;
    // Refused by both: there are no members to compare, so only the message counts, and the return
    // keeps empty optionals from being dereferenced.
    if (!document) {
        EXPECT_EQ(error, documentError);
        return;
    }
    EXPECT_EQ(parsed->serial, document->serial);
    EXPECT_EQ(parsed->application, document->application);
    EXPECT_EQ(parsed->code, document->code);
    EXPECT_EQ(parsed->fields, document->fields);
}

// Pairs of rows bracket the limits. A code of 32 characters is plain in LongestSerialAndCode and
// one of 33 is not in LongCode; EightFields and LongPunctuationField differ only in the last
// field, 17 bytes against 30. ApplicationTwelve begins with the valid digit 1, so a reader that
// stopped after one digit would take it as application 1. ApplicationAsFraction and
// ApplicationWithExponent both spell the number 1 and are still left to the library.
INSTANTIATE_TEST_SUITE_P(
    Cases, VerifyBodyReadersTest,
    ::testing::Values(
        ReaderCase{"OneTimePassword", R"({"serial":"VLX1234567","application":1,"code":"123456"})",
                   true},
        ReaderCase{"SpacedOutOfOrder",
                   "\r\n{ \"code\" :\t\"1 2\" ,\n \"application\" : 2 , \"serial\":\"V-1\" }\n",
                   true},
        ReaderCase{"LongPunctuationField",
                   R"({"serial":"V","application":2,"code":"1","fields":["1234567890123456789",)"
                   R"("b","c","d","e","f","g","~!#$%&'()*+,-./:;<=>?@[]^_`{|}"]})",
                   false},
        ReaderCase{"EightFields",
                   R"({"serial":"V","application":2,"code":"1","fields":["1234567890123456789",)"
                   R"("b","c","d","e","f","g","!#$%&'()*+,-./:;<"]})",
                   true},
        ReaderCase{"LongestSerialAndCode",
                   R"({"serial":"VLX12345678901234567890123456789","application":1,)"
                   R"("code":"12345678901234567890123456789012"})",
                   true},
        ReaderCase{"EmptyFieldsForApplicationOne",
                   R"({"serial":"V","application":1,"code":"1","fields":[]})", true},
        ReaderCase{"EmptyField", R"({"serial":"V","application":2,"code":"1","fields":[""]})",
                   true},
        ReaderCase{"EscapedSerial", R"({"serial":"VLX\u0031234567","application":1,"code":"1"})",
                   false},
        ReaderCase{"EscapedQuoteInField",
                   R"({"serial":"V","application":2,"code":"1","fields":["a\"b"]})", false},
        ReaderCase{"Utf8Field",
                   "{\"serial\":\"V\",\"application\":2,\"code\":\"1\","
                   "\"fields\":[\"\xc3\xa9t\xc3\xa9\"]}",
                   false},
        ReaderCase{"BadUtf8Field",
                   "{\"serial\":\"V\",\"application\":2,\"code\":\"1\",\"fields\":[\"\xc3\"]}",
                   false},
        ReaderCase{"RawTabInCode", "{\"serial\":\"V\",\"application\":1,\"code\":\"1\t2\"}", false},
        ReaderCase{"ApplicationAsFraction", R"({"serial":"V","application":1.0,"code":"1"})",
                   false},
        ReaderCase{"ApplicationWithExponent", R"({"serial":"V","application":1e0,"code":"1"})",
                   false},
        ReaderCase{"ApplicationWithLeadingZero", R"({"serial":"V","application":01,"code":"1"})",
                   false},
        ReaderCase{"ApplicationTwelve", R"({"serial":"V","application":12,"code":"1"})", false},
        ReaderCase{"NegativeApplication", R"({"serial":"V","application":-1,"code":"1"})", false},
        ReaderCase{"ApplicationNull", R"({"serial":"V","application":null,"code":"1"})", false},
        ReaderCase{"DuplicateSerial", R"({"serial":"A","serial":"B","application":1,"code":"1"})",
                   false},
        ReaderCase{"MissingCode", R"({"serial":"V","application":1})", false},
        ReaderCase{"LongCode",
                   R"({"serial":"V","application":1,"code":"123456789012345678901234567890123"})",
                   false},
        ReaderCase{"NineFields",
                   R"({"serial":"V","application":2,"code":"1","fields":["1","2","3","4","5",)"
                   R"("6","7","8","9"]})",
                   false},
        ReaderCase{"FieldsForApplicationOne",
                   R"({"serial":"V","application":1,"code":"1","fields":["1"]})", false},
        ReaderCase{"FieldsNull", R"({"serial":"V","application":2,"code":"1","fields":null})",
                   false},
        ReaderCase{"TrailingComma", R"({"serial":"V","application":1,"code":"1",})", false},
        ReaderCase{"TrailingText", R"({"serial":"V","application":1,"code":"1"} x)", false},
        ReaderCase{"SecondObject", R"({"serial":"V","application":1,"code":"1"}{})", false},
        ReaderCase{"ByteOrderMark",
                   "\xef\xbb\xbf{\"serial\":\"V\",\"application\":1,\"code\":\"1\"}", false},
        ReaderCase{"Comment", R"({"serial":"V",/* */"application":1,"code":"1"})", false},
        ReaderCase{"UnknownMember", R"({"serial":"V","application":1,"code":"1","x":1})", false},
        ReaderCase{"EmptyObject", "{}", false}, ReaderCase{"Empty", "", false},
        ReaderCase{"Unterminated", R"({"serial":"V)", false}),
    vtkc::test::CaseName());

} // namespace
} // namespace velotrix::test
