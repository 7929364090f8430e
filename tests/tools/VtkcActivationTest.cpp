// activate-offline, activate-online and activate-ex: argument handling, and whole activations
// with codes and activation data minted by an independent model on libcrypto.
#include "case_name.h"
#include "expected_codes.h"
#include "test_records.h"
#include "vtkc/vtkc.h"
#include "vtkc_runner.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vtkc::test {
namespace {

using Names = std::vector<std::string>;

constexpr Block SECRET_HALF{0x01, 0x02, 0x04, 0x07, 0x08, 0x0B, 0x0D, 0x0E}; // odd parity
// Differs from SECRET_HALF only in its first byte, where 0x03 has two bits set. A code minted from
// it has the right form and length, so the parity of the secret half is what sets it apart.
constexpr Block EVEN_PARITY_HALF{0x03, 0x02, 0x04, 0x07, 0x08, 0x0B, 0x0D, 0x0E};
const std::string PASSWORD = "Pass.1";
const std::string ACTIVATION_PASSWORD = "activation password";
const std::string KEY = "00112233445566778899AABBCCDDEEFF";

// A customization SV for one-part codes of 16 hexadecimal characters, its secret in clear,
// with the MD5 password check and three tries.
Record offlineSv() {
    Record sv = validSv();
    for (size_t i = 0; i < 16; ++i) {
        // Gives 0x11, 0x22 and so on up to 0xFF; the last product, 0x110, is cut to 0x10.
        sv[5 + i] = static_cast<uint8_t>(0x11 * (i + 1));
    }
    // 0x8E is 142, the length of activation data with one hexadecimal part, as asserted for XFAD
    // below.
    sv[21] = 0x8E;
    sv[22] = 0xD0;
    sv[23] = 2;
    sv[26] = 3;
    return sv;
}

const std::string SV_TEXT = hex(offlineSv());
const std::string CODE = offlineCode(offlineSv(), SERIAL_DIGITS, SECRET_HALF);

// The DV expected after a failed activation that began without one: only the serial bytes 2-8 are
// set, while length and state stay 0. The text must hold at least seven characters, because the
// copy does not look at its length.
Record dvWithSerial(const std::string& digits) {
    Record dv{};
    std::memcpy(&dv[2], digits.data(), 7);
    return dv;
}

Record withoutStaticSecret(Record sv) {
    // The end is exclusive, so bytes 5-20 are cleared and byte 21 is kept.
    std::fill(sv.begin() + 5, sv.begin() + 21, uint8_t{0});
    return sv;
}

// One command line with the result code and both records it must print. An empty initializer for a
// record means 56 zero bytes.
struct ActivationCase {
    const char* name;
    std::vector<std::string> arguments;
    int result;
    // The records printed back: untouched by argument and length failures, the working copies
    // (SV read from the text, DV with the typed serial) after failures of the activation core.
    // Which secret bytes the engine writes back on failure is its own business: SV bytes 5-20
    // are not compared.
    Record sv;
    Record dv;
};

// GoogleTest uses this to show the parameter in its messages; otherwise it would print the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& stream, const ActivationCase& c) {
    return stream << c.name;
}

class OfflineArgumentTest : public testing::TestWithParam<ActivationCase> {};

// A refused activation is still a successful run of the tool: the exit code stays 0 and the
// failure shows in the result line. The DV is compared in full, the SV only outside its secret.
TEST_P(OfflineArgumentTest, PrintsResultAndRecords) {
    const VtkcRun run = runVtkc(GetParam().arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.names(), (Names{"result", "sv", "dv"}));
    EXPECT_EQ(run.value("result"), std::to_string(GetParam().result));
    EXPECT_EQ(withoutStaticSecret(recordFromHex(run.value("sv"))),
              withoutStaticSecret(GetParam().sv));
    EXPECT_EQ(run.value("dv"), hex(GetParam().dv));
}

// The arguments after the command are SV text, serial, two codes, password and key, with "-" for
// an absent one. The cases go from missing arguments, through a bad total length, to failures
// inside the activation core, and the expected records fill up accordingly: both zero, then only
// the given DV, then SV and serial.
INSTANTIATE_TEST_SUITE_P(
    Vtkc, OfflineArgumentTest,
    testing::Values(
        ActivationCase{"AbsentSvText",
                       {"activate-offline", "-", SERIAL_DIGITS, CODE, "-", PASSWORD, "-"},
                       VTKC_MISSING_SV_TEXT,
                       {},
                       {}},
        ActivationCase{"AbsentSerial",
                       {"activate-offline", SV_TEXT, "-", CODE, "-", PASSWORD, "-"},
                       VTKC_MISSING_SERIAL,
                       {},
                       {}},
        ActivationCase{"AbsentCode1",
                       {"activate-offline", SV_TEXT, SERIAL_DIGITS, "-", "-", PASSWORD, "-"},
                       VTKC_MISSING_CODE1,
                       {},
                       {}},
        // 112 + 2 * 7 + 16 + 20 = 162 characters in all.
        ActivationCase{"BadTotalLengthKeepsTheGivenDv",
                       {"activate-offline", SV_TEXT, SERIAL_DIGITS, CODE, std::string(20, '0'),
                        PASSWORD, "-", "--dv", hex(activeDv())},
                       VTKC_ERR_ACTIVATION_LENGTH,
                       {},
                       activeDv()},
        ActivationCase{"SerialWithALetterIsWrittenToTheDv",
                       {"activate-offline", SV_TEXT, "12345A7", CODE, "-", PASSWORD, "-"},
                       VTKC_ERR_SERIAL_NOT_DIGITS,
                       offlineSv(),
                       dvWithSerial("12345A7")},
        ActivationCase{"RejectedCodeOnAFreshToken",
                       {"activate-offline", SV_TEXT, SERIAL_DIGITS,
                        offlineCode(offlineSv(), SERIAL_DIGITS, EVEN_PARITY_HALF), "-", PASSWORD,
                        "-"},
                       VTKC_ERR_CODE_REJECTED,
                       offlineSv(),
                       dvWithSerial(SERIAL_DIGITS)}),
    CaseName{});

// What activation leaves behind: an active DV with the serial digits whose secret gives the
// expected one-time passwords under key.
void expectWorkingToken(const VtkcRun& activation, const std::string& key) {
    EXPECT_EQ(activation.exitCode, 0) << activation.err;
    EXPECT_EQ(activation.names(), (Names{"result", "sv", "dv"}));
    // A fatal check, because the records of a failed activation would only make the checks below
    // fail in confusing ways. It leaves this helper, not the calling test.
    ASSERT_EQ(activation.value("result"), "0");
    const Record dv = recordFromHex(activation.value("dv"));
    EXPECT_EQ(dv[0], 0x38);
    EXPECT_EQ(dv[1], 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&dv[2]), 7), SERIAL_DIGITS);

    const VtkcRun response =
        runVtkc({"response", activation.value("sv"), activation.value("dv"), key, "0"});
    EXPECT_EQ(response.value("result"), "0");
    // A token activated from nothing is expected to answer for event 1. Agreement here shows that
    // the secret half went through the code, the sealing under key and the decipherment unchanged.
    EXPECT_EQ(response.value("response"), eventResponse(SECRET_HALF, 1));
}

// No key is given, so the key that verify-password prints for the right password is the only way
// to compute a response afterwards.
TEST(VtkcActivateOffline, WithPasswordMakesATokenThatChecksIt) {
    const VtkcRun activation =
        runVtkc({"activate-offline", SV_TEXT, SERIAL_DIGITS, CODE, "-", PASSWORD, "-"});
    const std::string sv = activation.value("sv");
    const std::string dv = activation.value("dv");
    const VtkcRun wrong = runVtkc({"verify-password", sv, dv, "Pass.2"});
    EXPECT_EQ(wrong.value("result"), std::to_string(VTKC_ERR_WRONG_PASSWORD));
    // Byte 54 holds the password tries left: three from the SV, less this failure.
    EXPECT_EQ(recordFromHex(wrong.value("dv"))[54], 2);

    // Starts again from the DV that activation printed, not from the one changed by the wrong
    // attempt.
    const VtkcRun right = runVtkc({"verify-password", sv, dv, PASSWORD});
    EXPECT_EQ(right.value("result"), std::to_string(VTKC_STATUS_ACTIVE));
    expectWorkingToken(activation, right.value("key"));
}

// With "-" for the password there is nothing to verify, so the working token is checked directly
// with the key given.
TEST(VtkcActivateOffline, WithKeyTextEnciphersUnderIt) {
    expectWorkingToken(runVtkc({"activate-offline", SV_TEXT, SERIAL_DIGITS, CODE, "-", "-", KEY}),
                       KEY);
}

// The two error codes tell the cases apart: "" together with a key counts as giving both, while
// "-" for password and key counts as giving neither.
TEST(VtkcActivateOffline, EmptyPasswordIsAPasswordAndAbsentIsNone) {
    const VtkcRun emptyAndKey =
        runVtkc({"activate-offline", SV_TEXT, SERIAL_DIGITS, CODE, "-", "", KEY});
    EXPECT_EQ(emptyAndKey.value("result"), std::to_string(VTKC_ERR_PASSWORD_AND_KEY));
    const VtkcRun neither =
        runVtkc({"activate-offline", SV_TEXT, SERIAL_DIGITS, CODE, "-", "-", "-"});
    EXPECT_EQ(neither.value("result"), std::to_string(VTKC_ERR_NO_PASSWORD_NO_KEY));
}

// Must stay below ACTIVATION_PASSWORD, since objects at namespace scope in one file are
// initialized from top to bottom.
const std::string XFAD =
    activationData(offlineSv(), SERIAL_DIGITS, SECRET_HALF, ACTIVATION_PASSWORD);

TEST(VtkcActivateEx, PrintsTheDecipheredParts) {
    // 112 characters of SV, 14 of serial and 16 of code make 142. The check is fatal because
    // substr(126) below throws on a text shorter than 126.
    ASSERT_EQ(XFAD.size(), 142u);
    const VtkcRun run = runVtkc({"activate-ex", XFAD, ACTIVATION_PASSWORD});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.names(), (Names{"result", "sv", "serial", "code1", "code2", "transport"}));
    EXPECT_EQ(run.value("result"), "0");
    // Equality with the clear SV text shows that the static secret was deciphered with the right
    // transport key.
    EXPECT_EQ(run.value("sv"), SV_TEXT);
    EXPECT_EQ(run.value("serial"), SERIAL_DIGITS);
    EXPECT_EQ(run.value("code1"), XFAD.substr(126)); // as it travels: 16 hexadecimal digits
    EXPECT_EQ(run.value("code2"), "");
    EXPECT_EQ(run.value("transport"), hex(transportKey(ACTIVATION_PASSWORD)));
}

// Needs no expected records, because a failed activate-ex prints none.
struct ExCase {
    const char* name;
    std::vector<std::string> arguments;
    int result;
};

std::ostream& operator<<(std::ostream& stream, const ExCase& c) {
    return stream << c.name;
}

class ActivateExFailureTest : public testing::TestWithParam<ExCase> {};

TEST_P(ActivateExFailureTest, PrintsOnlyTheResult) {
    const VtkcRun run = runVtkc(GetParam().arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Compares the whole output, so any additional line would fail the test, including a partly
    // deciphered record.
    EXPECT_EQ(run.out, "result=" + std::to_string(GetParam().result) + "\n");
}

// Dropping one character leaves 141, which is enough for a length error. Unlike the password of
// activate-offline, an empty activation password is refused with the same code as an absent one.
INSTANTIATE_TEST_SUITE_P(
    Vtkc, ActivateExFailureTest,
    testing::Values(
        ExCase{"AbsentData",
               {"activate-ex", "-", ACTIVATION_PASSWORD},
               VTKC_ERR_MISSING_ACTIVATION_DATA},
        ExCase{"ShortData",
               {"activate-ex", XFAD.substr(1), ACTIVATION_PASSWORD},
               VTKC_ERR_ACTIVATION_LENGTH},
        ExCase{"AbsentPassword", {"activate-ex", XFAD, "-"}, VTKC_ERR_ACTIVATION_PASSWORD},
        ExCase{"EmptyPassword", {"activate-ex", XFAD, ""}, VTKC_ERR_ACTIVATION_PASSWORD}),
    CaseName{});

// The activation password opens the data, while PASSWORD protects the new token; the key for the
// response check again comes from verify-password.
TEST(VtkcActivateOnline, MakesAWorkingTokenFromActivationData) {
    const VtkcRun activation =
        runVtkc({"activate-online", XFAD, ACTIVATION_PASSWORD, PASSWORD, "-"});
    const VtkcRun verified =
        runVtkc({"verify-password", activation.value("sv"), activation.value("dv"), PASSWORD});
    EXPECT_EQ(verified.value("result"), std::to_string(VTKC_STATUS_ACTIVE));
    expectWorkingToken(activation, verified.value("key"));
}

// Re-activating an active token keeps its event counter, so --dv must reach the engine.
TEST(VtkcActivateOnline, StartsFromTheGivenDv) {
    Record dv = activeDv();
    // The low byte of the big-endian event counter in bytes 34-37.
    dv[37] = 41;
    const VtkcRun activation =
        runVtkc({"activate-online", XFAD, ACTIVATION_PASSWORD, "-", KEY, "--dv", hex(dv)});
    EXPECT_EQ(activation.value("result"), "0");
    const VtkcRun response =
        runVtkc({"response", activation.value("sv"), activation.value("dv"), KEY, "0"});
    // The counter moves from 41 to 42 for this response. Had the given DV been ignored, the
    // response would be the one for event 1.
    EXPECT_EQ(response.value("response"), eventResponse(SECRET_HALF, 42));
}

} // namespace
} // namespace vtkc::test
