// verify-password, change-password and change-key: "-" passes an absent text and "" an empty
// one, and the records come back whatever the result.
#include "case_name.h"
#include "test_records.h"
#include "vtkc/vtkc.h"
#include "vtkc_runner.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vtkc::test {
namespace {

using Names = std::vector<std::string>;

const std::string SV = hex(validSv());
const std::string DV = hex(activeDv());
// A record of zeros only, which the engine treats as a token not yet activated. DV is its active
// counterpart.
const std::string FRESH_DV = hex(Record{});
// Key texts have 32 hexadecimal digits, the same form in which verify-password prints a key.
// OTHER_KEY holds the same bytes in reverse order, so the two differ at every position.
const std::string KEY = "00112233445566778899AABBCCDDEEFF";
const std::string OTHER_KEY = "FFEEDDCCBBAA99887766554433221100";

TEST(VtkcVerifyPassword, PrintsStatusKeyAndRecords) {
    const VtkcRun run = runVtkc({"verify-password", SV, DV, "1234"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.names(), (Names{"result", "key", "sv", "dv"}));
    // On success this command reports the token's status as its result, where the other commands
    // here report 0.
    EXPECT_EQ(run.value("result"), std::to_string(VTKC_STATUS_ACTIVE));
    const std::string key = run.value("key");
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789ABCDEF"), std::string::npos) << key;
    EXPECT_EQ(run.value("sv"), SV);
    EXPECT_EQ(run.value("dv"), DV);

    // The key is not compared with a fixed value. It is enough that the same password gives the
    // same key again and that changing one digit gives another.
    EXPECT_EQ(runVtkc({"verify-password", SV, DV, "1234"}).value("key"), key);
    EXPECT_NE(runVtkc({"verify-password", SV, DV, "1235"}).value("key"), key);
}

// One operation where "-" and "" reach the engine differently.
struct AbsentOrEmptyCase {
    const char* name;
    std::vector<std::string> arguments;
    // The engine's code expected in the result line. The exit status is 0 in every case, even when
    // this is an error.
    int result;
};

std::ostream& operator<<(std::ostream& stream, const AbsentOrEmptyCase& c) {
    return stream << c.name;
}

class AbsentOrEmptyTest : public testing::TestWithParam<AbsentOrEmptyCase> {};

TEST_P(AbsentOrEmptyTest, ReachesTheEngineAsNullOrEmptyText) {
    const VtkcRun run = runVtkc(GetParam().arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.value("result"), std::to_string(GetParam().result));
}

// change-password and change-key take the old text before the new one. A new password or key that
// is absent is reported as missing, while an empty one is judged as text and breaks the rules for
// it. For the old password the difference decides the operation: on a fresh token "-" sets the
// initial password and succeeds, while "" claims that an old password exists and fails because the
// token is not active.
INSTANTIATE_TEST_SUITE_P(
    Vtkc, AbsentOrEmptyTest,
    testing::Values(
        AbsentOrEmptyCase{
            "VerifyAbsentPassword", {"verify-password", SV, DV, "-"}, VTKC_ERR_MISSING_PASSWORD},
        AbsentOrEmptyCase{
            "VerifyEmptyPassword", {"verify-password", SV, DV, ""}, VTKC_ERR_PASSWORD_RULES},
        AbsentOrEmptyCase{"ChangeToAbsentPassword",
                          {"change-password", SV, DV, "-", "-"},
                          VTKC_ERR_MISSING_PASSWORD},
        AbsentOrEmptyCase{
            "ChangeToEmptyPassword", {"change-password", SV, DV, "-", ""}, VTKC_ERR_PASSWORD_RULES},
        AbsentOrEmptyCase{
            "InitialPasswordOnFreshToken", {"change-password", SV, FRESH_DV, "-", "1234"}, VTKC_OK},
        AbsentOrEmptyCase{"EmptyOldPasswordOnFreshToken",
                          {"change-password", SV, FRESH_DV, "", "1234"},
                          VTKC_ERR_CHANGE_NOT_ACTIVE},
        AbsentOrEmptyCase{
            "ChangeToAbsentKey", {"change-key", SV, DV, "-", "-"}, VTKC_ERR_MISSING_KEY},
        AbsentOrEmptyCase{"ChangeToEmptyKey", {"change-key", SV, DV, "-", ""}, VTKC_ERR_KEY_TEXT},
        AbsentOrEmptyCase{"OldKeyOnFreshToken",
                          {"change-key", SV, FRESH_DV, KEY, OTHER_KEY},
                          VTKC_ERR_REKEY_NOT_ACTIVE}),
    CaseName{});

TEST(VtkcChangePassword, WritesTheRecordsBackUnchangedOnFailure) {
    // "12-4" is as long as the accepted "1234", so it is the hyphen that breaks the password
    // rules. The records must come back exactly as given, so that a caller who stores the output
    // after a failure loses nothing.
    const VtkcRun run = runVtkc({"change-password", SV, DV, "-", "12-4"});
    EXPECT_EQ(run.names(), (Names{"result", "sv", "dv"}));
    EXPECT_EQ(run.value("result"), std::to_string(VTKC_ERR_PASSWORD_RULES));
    EXPECT_EQ(run.value("sv"), SV);
    EXPECT_EQ(run.value("dv"), DV);
}

// The engine takes an absent and an empty old key alike (secrets in clear), so both must give
// the records enciphered under the new key, and they must differ from the clear ones.
TEST(VtkcChangeKey, AbsentAndEmptyOldKeyBothStartFromSecretsInClear) {
    const VtkcRun absent = runVtkc({"change-key", SV, DV, "-", KEY});
    const VtkcRun empty = runVtkc({"change-key", SV, DV, "", KEY});
    EXPECT_EQ(absent.names(), (Names{"result", "sv", "dv"}));
    EXPECT_EQ(absent.value("result"), "0");
    // Comparing the whole output covers the result and both records in one step.
    EXPECT_EQ(absent.out, empty.out);
    EXPECT_NE(absent.value("sv"), SV);
    EXPECT_NE(absent.value("dv"), DV);
}

// The round trip starts from records already enciphered under KEY, because its last step returns
// to KEY and not to clear secrets. So the end is compared with underKey and not with SV and DV.
TEST(VtkcChangeKey, ReKeyingThereAndBackRestoresTheRecords) {
    const VtkcRun underKey = runVtkc({"change-key", SV, DV, "-", KEY});
    const VtkcRun underOther =
        runVtkc({"change-key", underKey.value("sv"), underKey.value("dv"), KEY, OTHER_KEY});
    const VtkcRun back =
        runVtkc({"change-key", underOther.value("sv"), underOther.value("dv"), OTHER_KEY, KEY});
    EXPECT_EQ(underOther.value("result"), "0");
    // Without this check the test would also pass if re-keying did nothing at all.
    EXPECT_NE(underOther.value("dv"), underKey.value("dv"));
    EXPECT_EQ(back.value("sv"), underKey.value("sv"));
    EXPECT_EQ(back.value("dv"), underKey.value("dv"));
}

// With check method 0 and no try limits, setting the initial password must encipher the
// secrets exactly as re-keying them under that password's key text does.
TEST(VtkcChangePassword, InitialPasswordEnciphersUnderItsKeyText) {
    // verify-password gives the key text that belongs to the password. That lets change-key repeat
    // by key what change-password does by password, and the two outputs can be compared.
    const std::string key = runVtkc({"verify-password", SV, DV, "1234"}).value("key");
    const VtkcRun byPassword = runVtkc({"change-password", SV, DV, "-", "1234"});
    const VtkcRun byKey = runVtkc({"change-key", SV, DV, "-", key});
    EXPECT_EQ(byPassword.value("result"), "0");
    EXPECT_EQ(byPassword.value("sv"), byKey.value("sv"));
    EXPECT_EQ(byPassword.value("dv"), byKey.value("dv"));

    // Now the same comparison for a real change of password. Both runs start from the records
    // enciphered under "1234": one is given the two passwords, the other their two key texts. The
    // old text is needed in each to get at the secrets before they are enciphered again.
    const VtkcRun changed = runVtkc(
        {"change-password", byPassword.value("sv"), byPassword.value("dv"), "1234", "5678"});
    const std::string newKey = runVtkc({"verify-password", SV, DV, "5678"}).value("key");
    const VtkcRun rekeyed =
        runVtkc({"change-key", byPassword.value("sv"), byPassword.value("dv"), key, newKey});
    EXPECT_EQ(changed.value("result"), "0");
    EXPECT_EQ(changed.value("dv"), rekeyed.value("dv"));
}

} // namespace
} // namespace vtkc::test
