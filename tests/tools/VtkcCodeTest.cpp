// response and signature on a token whose secrets are enciphered under a known key text; the
// expected one-time passwords come from an independent model on libcrypto.
#include "case_name.h"
#include "expected_codes.h"
#include "test_records.h"
#include "vtkc/vtkc.h"
#include "vtkc_runner.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vtkc::test {
namespace {

using Names = std::vector<std::string>;

// The first half of activeDv()'s token secret.
constexpr Block SECRET_HALF{1, 2, 3, 4, 5, 6, 7, 8};
// Offset in the dv record of application 1's event counter. The counter takes four bytes, 34 to
// 37, high byte first, and app1Counter() is its reader here.
constexpr uint32_t COUNTER_BYTE = 34;

// A token of sv and activeDv(), its secrets enciphered under the key of PASSWORD.
struct Token {
    static constexpr const char* PASSWORD = "1234";
    std::string sv;
    std::string dv;
    std::string key;

    // The record arrives with its secrets in clear. verify-password turns PASSWORD into a key
    // text, and change-key with "-" as the old key enciphers both records under it. The tests must
    // therefore use sv, dv and key together. A failed change-key is recorded with EXPECT_EQ,
    // because gtest's ASSERT macros return from the function and can't be used in a constructor.
    explicit Token(const Record& svRecord) {
        const std::string clearSv = hex(svRecord);
        const std::string clearDv = hex(activeDv());
        key = runVtkc({"verify-password", clearSv, clearDv, PASSWORD}).value("key");
        const VtkcRun enciphered = runVtkc({"change-key", clearSv, clearDv, "-", key});
        EXPECT_EQ(enciphered.value("result"), "0");
        sv = enciphered.value("sv");
        dv = enciphered.value("dv");
    }
};

// Joins the four bytes with the high byte first: 00 01 11 70 gives 0x00011170, which is 70000.
// Each byte is widened to uint32_t before its shift, since a byte of 0x80 or more shifted by 24
// would not fit in a signed int.
uint32_t app1Counter(const std::string& dvText) {
    const Record dv = recordFromHex(dvText);
    return (uint32_t{dv[COUNTER_BYTE]} << 24) | (uint32_t{dv[COUNTER_BYTE + 1]} << 16) |
           (uint32_t{dv[COUNTER_BYTE + 2]} << 8) | dv[COUNTER_BYTE + 3];
}

TEST(VtkcResponse, CountsEventsAndPrintsTheOneTimePassword) {
    const Token token(validSv());
    const VtkcRun first = runVtkc({"response", token.sv, token.dv, token.key, "0"});
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.names(), (Names{"result", "response", "host", "sv", "dv"}));
    EXPECT_EQ(first.value("result"), "0");
    EXPECT_EQ(first.value("response"), eventResponse(SECRET_HALF, 1));
    // The host line is still printed, as names() shows above, but its value is empty for this
    // token.
    EXPECT_EQ(first.value("host"), "");
    EXPECT_EQ(first.value("sv"), token.sv);
    EXPECT_EQ(app1Counter(first.value("dv")), 1u);

    // The count lives only in the dv record, so the second run must be given the records the first
    // one printed. Passing token.dv again would start from the old counter and give the first code
    // once more.
    const VtkcRun second =
        runVtkc({"response", first.value("sv"), first.value("dv"), token.key, "0"});
    EXPECT_EQ(second.value("response"), eventResponse(SECRET_HALF, 2));
    EXPECT_EQ(app1Counter(second.value("dv")), 2u);
}

TEST(VtkcResponse, PrintsNoCodeOnFailureButTheRecords) {
    const Token token(validSv());
    // "-" leaves out the key although the token's secrets are enciphered. The engine answers with
    // an error, the response and host lines disappear, and dv comes back with its counter not
    // advanced.
    const VtkcRun absentKey = runVtkc({"response", token.sv, token.dv, "-", "0"});
    EXPECT_EQ(absentKey.names(), (Names{"result", "sv", "dv"}));
    EXPECT_EQ(absentKey.value("result"), std::to_string(VTKC_ERR_KEY_TEXT));
    EXPECT_EQ(absentKey.value("dv"), token.dv);

    // An all-zero dv record counts as a token that was not activated, so even the right key yields
    // no code.
    const VtkcRun fresh = runVtkc({"response", token.sv, hex(Record{}), token.key, "0"});
    EXPECT_EQ(fresh.names(), (Names{"result", "sv", "dv"}));
    EXPECT_EQ(fresh.value("result"), std::to_string(VTKC_ERR_NOT_ACTIVATED));
}

struct ClockCase {
    const char* name;
    int32_t now;
    int32_t shift;
};

// gtest prints a parameter through this operator, so a failure message shows the case name instead
// of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& stream, const ClockCase& c) {
    return stream << c.name;
}

class ResponseClockTest : public testing::TestWithParam<ClockCase> {};

// Application 1 on time only: the response depends on now + shift in 8-second steps.
TEST_P(ResponseClockTest, UsesNowPlusShift) {
    Record sv = validSv();
    // The flags have to be set before Token is built, because its constructor hands this record to
    // change-key and keeps only the enciphered result.
    setApp1Flags(sv, 0x00008000);
    const Token token(sv);
    const ClockCase& c = GetParam();
    const VtkcRun run = runVtkc({"response", token.sv, token.dv, token.key, std::to_string(c.shift),
                                 "--now", std::to_string(c.now)});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.value("result"), "0");
    EXPECT_EQ(run.value("response"), timeResponse(SECRET_HALF, c.now + c.shift));
    // With time as the only input no event is counted, so the dv record must come back identical.
    EXPECT_EQ(run.value("dv"), token.dv);
}

// NoShift, ShiftForward and ShiftBackward all reach the same time: 1254747789 + 3600 and
// 1254751400 - 11 both give 1254751389. Divided by 8 that is step 156843923, with 5 seconds left
// over. NextStep is 8 seconds later and falls in step 156843924.
INSTANTIATE_TEST_SUITE_P(Vtkc, ResponseClockTest,
                         testing::Values(ClockCase{"NoShift", 1254751389, 0},
                                         ClockCase{"NextStep", 1254751397, 0},
                                         ClockCase{"ShiftForward", 1254747789, 3600},
                                         ClockCase{"ShiftBackward", 1254751400, -11}),
                         CaseName{});

// Application 2 signs two hexadecimal data fields (CHAL1_USED), six decimal characters.
Record signatureSv() {
    Record sv = validSv();
    sv[41] = 0x02;
    sv[45] = 0x06;
    sv[47] = 1;
    sv[48] = 2;
    return sv;
}

// The data fields come last on the command line, after the shift, which is fixed at "0" here.
// Their order is kept, since the engine signs them by position.
std::vector<std::string> signatureLine(const Token& token, std::vector<std::string> fields) {
    std::vector<std::string> line{"signature", token.sv, token.dv, token.key, "0"};
    line.insert(line.end(), fields.begin(), fields.end());
    return line;
}

TEST(VtkcSignature, SignsTheGivenFields) {
    const Token token(signatureSv());
    const VtkcRun run = runVtkc(signatureLine(token, {"1234", "56"}));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.names(), (Names{"result", "response", "host", "sv", "dv"}));
    EXPECT_EQ(run.value("result"), "0");
    const std::string response = run.value("response");
    EXPECT_EQ(response.size(), 6u);
    EXPECT_EQ(response.find_first_not_of("0123456789"), std::string::npos) << response;

    // There is no model value for a signature, so the test compares runs that all start from the
    // same token records. Equal fields must repeat the code, while a changed last digit or swapped
    // fields must alter it, which shows that both the content and the position of a field count.
    EXPECT_EQ(runVtkc(signatureLine(token, {"1234", "56"})).value("response"), response);
    EXPECT_NE(runVtkc(signatureLine(token, {"1234", "57"})).value("response"), response);
    EXPECT_NE(runVtkc(signatureLine(token, {"56", "1234"})).value("response"), response);
}

TEST(VtkcSignature, MissingAndAbsentFieldsAreEmpty) {
    const Token token(signatureSv());
    // A field left off the line, an empty one and "-" must all sign like this run. "0" must not,
    // because it is a field with one digit of data.
    const std::string oneField = runVtkc(signatureLine(token, {"1234"})).value("response");
    EXPECT_EQ(runVtkc(signatureLine(token, {"1234", ""})).value("response"), oneField);
    EXPECT_EQ(runVtkc(signatureLine(token, {"1234", "-"})).value("response"), oneField);
    EXPECT_NE(runVtkc(signatureLine(token, {"1234", "0"})).value("response"), oneField);
}

struct FieldCase {
    const char* name;
    std::vector<std::string> fields;
    int result;
};

std::ostream& operator<<(std::ostream& stream, const FieldCase& c) {
    return stream << c.name;
}

class SignatureFieldTest : public testing::TestWithParam<FieldCase> {};

// These fields are wrong for the engine but not for the command line. The program therefore exits
// with 0 and reports the engine's error in the result line, followed by the records and no code.
TEST_P(SignatureFieldTest, ReachesTheEngineAsTyped) {
    const Token token(signatureSv());
    const VtkcRun run = runVtkc(signatureLine(token, GetParam().fields));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.names(), (Names{"result", "sv", "dv"}));
    EXPECT_EQ(run.value("result"), std::to_string(GetParam().result));
}

// Lengths of 17 and 19 pass the parser, which refuses a field only from 20 bytes on, so the length
// error has to come from the engine. The 17-byte case puts the long text second to show that later
// fields are checked too. In "12G4" the G is the first letter beyond the hexadecimal digits.
INSTANTIATE_TEST_SUITE_P(
    Vtkc, SignatureFieldTest,
    testing::Values(FieldCase{"NineteenBytes", {std::string(19, '1')}, VTKC_ERR_FIELD_TOO_LONG},
                    FieldCase{
                        "SeventeenBytes", {"1", std::string(17, '2')}, VTKC_ERR_FIELD_TOO_LONG},
                    FieldCase{"OutsideTheAlphabet", {"12G4"}, VTKC_ERR_FIELD_ALPHABET}),
    CaseName{});

} // namespace
} // namespace vtkc::test
