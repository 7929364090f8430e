// Local password: rules, key derivation, check values, verification with its try counter and
// error action, change of password and re-keying. Expected keys and check values come from the
// libcrypto oracle.

#include "oracle.h"
#include "token_oracle.h"
#include "token_records.h"

#include <gtest/gtest.h>
#include <string>
#include <vtkc/vtkc.h>

namespace vtest {
namespace {

// The secret in clear. Tests open the re-keyed record with the expected key and compare the result
// with this value.
constexpr Key16 kTokenSecret = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
// Exactly as long as the minimum of 4 set in passwordSv().
constexpr const char* kPassword = "1234";
// Keeps to the password rules, so a refusal of it comes from the check value and not from the rule
// check.
constexpr const char* kWrongPassword = "9999";

// Method 0 stores a constant zero that any password matches, 1 a digit sum and 2 an MD5 check
// value. Error action 0 erases the token, 1 marks it with state 5 and 2 stays silent. The limits
// of 3 and 5 tries are the values the counters return to after a correct password.
StaticVectorFields passwordSv(uint8_t method = 2, uint8_t errorAction = 0) {
    StaticVectorFields fields;
    fields.passwordCheckMethod = method;
    fields.minPasswordLength = 4;
    fields.passwordTries = 3;
    fields.secondaryTries = 5;
    fields.errorAction = errorAction;
    return fields;
}

// An activated token with its secret in clear until a model function seals it. The secondary
// counter starts at 1, below its limit of 5, so a reset becomes visible in the tests.
DynamicVectorFields activeDv() {
    DynamicVectorFields fields;
    fields.state = 1;
    fields.serialDigits = "7654321";
    fields.tokenSecret = kTokenSecret;
    fields.app1Counter = 41;
    fields.app2Counter = 77;
    fields.passwordTriesLeft = 3;
    fields.secondaryTriesLeft = 1;
    return fields;
}

struct Verification {
    int code;
    std::string keyText;
};

// The engine updates state and try counters in the caller's dv. Tests that model a sequence pass
// the same record again, while tests that need a fresh start pass a new copy of token.dv.
Verification verify(const Record& sv, Record& dv, const char* password) {
    // One byte more than the key text leaves room for the terminator, and the zero fill gives an
    // empty string if no key is written.
    char key[VTKC_KEY_TEXT_LENGTH + 1] = {};
    const int code = VTKC_VerifyPassword(sv.data(), dv.data(), password, key);
    return {code, key};
}

// ---- Rules ---------------------------------------------------------------------------------

struct RuleCase {
    const char* name;
    // A minimum of 0 still does not admit the empty password, as the case empty_with_minimum_0
    // expects.
    uint8_t minLength;
    std::string password;
    bool accepted;
};

std::ostream& operator<<(std::ostream& os, const RuleCase& c) {
    return os << c.name;
}

// Both tests of this fixture run the same cases, so verification and change of password are held
// to identical rules.
class PasswordRules : public testing::TestWithParam<RuleCase> {};

TEST_P(PasswordRules, VerificationAcceptsOnlyPasswordsWithinTheRules) {
    const RuleCase& c = GetParam();
    StaticVectorFields svFields = passwordSv(0); // method 0: every password matches
    svFields.minPasswordLength = c.minLength;
    // The token is sealed with kPassword even where the case sets a minimum of 32. Under method 0
    // the sealing password does not decide whether the typed one is accepted.
    const model::SealedToken token = model::sealTokenWithPassword(svFields, activeDv(), kPassword);
    Record dv = token.dv;
    const Verification result = verify(token.sv, dv, c.password.c_str());
    if (c.accepted) {
        EXPECT_EQ(result.code, 1);
        // The key belongs to the password typed, not to the one the token was sealed with. It is
        // derived from token.dv because the call may have changed dv.
        EXPECT_EQ(result.keyText,
                  model::keyText(model::passwordKey(token.sv, token.dv, c.password)));
    } else {
        EXPECT_EQ(result.code, VTKC_ERR_PASSWORD_RULES);
        // A password that breaks the rules does not cost a try, as the whole record stays the
        // same.
        EXPECT_EQ(dv, token.dv);
    }
}

TEST_P(PasswordRules, ChangeAcceptsOnlyNewPasswordsWithinTheRules) {
    const RuleCase& c = GetParam();
    StaticVectorFields svFields = passwordSv(2);
    svFields.minPasswordLength = c.minLength;
    // The records are used unsealed, since a change without an old password takes the secrets in
    // clear.
    Record sv = svFields.bytes();
    Record dv = activeDv().bytes();
    const Record svBefore = sv;
    const Record dvBefore = dv;
    const int code = VTKC_ChangePassword(sv.data(), dv.data(), nullptr, c.password.c_str());
    if (c.accepted) {
        EXPECT_EQ(code, 0);
    } else {
        EXPECT_EQ(code, VTKC_ERR_PASSWORD_RULES);
        // The rules must be checked before the first write, or a refused password would leave the
        // records half changed.
        EXPECT_EQ(sv, svBefore);
        EXPECT_EQ(dv, dvBefore);
    }
}

// Accepted characters are letters, digits and the full stop. The cases sit on both sides of each
// limit: 3 and 4 characters for a minimum of 4, 31 and 32 for a minimum of 32, and for the upper
// limit 32 characters that pass against 33 that fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordRules,
    testing::Values(RuleCase{"three_below_minimum_four", 4, "123", false},
                    RuleCase{"four_digits_at_minimum_four", 4, "1234", true},
                    RuleCase{"hyphen", 4, "12-4", false},
                    RuleCase{"letters_full_stop_digit", 4, "aB.7", true},
                    RuleCase{"empty_with_minimum_0", 0, "", false},
                    RuleCase{"one_character_with_minimum_0", 0, "x", true},
                    RuleCase{"space", 0, "ab cd", false}, RuleCase{"underscore", 0, "ab_cd", false},
                    RuleCase{"eight_bit_letter", 0, "caf\xE9", false},
                    RuleCase{"thirty_two_characters", 0, std::string(16, 'a') + "0123456789.ZzYy",
                             true},
                    RuleCase{"thirty_three_characters", 0, std::string(33, 'a'), false},
                    RuleCase{"very_long", 0, std::string(4096, '7'), false},
                    RuleCase{"thirty_one_below_minimum_32", 32, std::string(31, 'k'), false},
                    RuleCase{"thirty_two_at_minimum_32", 32, std::string(32, 'k'), true}),
    [](const testing::TestParamInfo<RuleCase>& p) { return p.param.name; });

// ---- Key derivation ------------------------------------------------------------------------

struct DerivationCase {
    const char* name;
    std::string password;
    // The serial is split over the two records: the prefix is stored in the static vector and the
    // digits in the dynamic one. Both must reach the key derivation.
    std::array<char, 3> prefix;
    std::string serialDigits;
};

std::ostream& operator<<(std::ostream& os, const DerivationCase& c) {
    return os << c.name;
}

class KeyDerivation : public testing::TestWithParam<DerivationCase> {};

// Method 0 accepts whichever password a case types, so one sealing password serves them all and
// the comparison is about the derived key alone.
TEST_P(KeyDerivation, KeyTextIsTheTripleDesOfTheExpandedPasswordUnderTheSerial) {
    const DerivationCase& c = GetParam();
    StaticVectorFields svFields = passwordSv(0);
    // Without this the single-character case would fail the minimum length of 4 before any key is
    // derived.
    svFields.minPasswordLength = 0;
    svFields.serialPrefix = c.prefix;
    DynamicVectorFields dvFields = activeDv();
    dvFields.serialDigits = c.serialDigits;
    const model::SealedToken token = model::sealTokenWithPassword(svFields, dvFields, kPassword);
    Record dv = token.dv;
    const Verification result = verify(token.sv, dv, c.password.c_str());
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.keyText, model::keyText(model::passwordKey(token.sv, token.dv, c.password)));
}

// The passwords cover even and odd lengths from 1 to 32 characters, and the serials include one
// with leading zeros, which must count as digits and not be dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyDerivation,
    testing::Values(DerivationCase{"four_digits", "1234", {'V', 'T', 'X'}, "7654321"},
                    DerivationCase{"odd_length", "12345", {'V', 'T', 'X'}, "7654321"},
                    DerivationCase{"mixed_characters", "Ab.9xY", {'Q', 'R', '7'}, "0000001"},
                    DerivationCase{"single_character", "z", {'A', 'B', 'C'}, "9999999"},
                    DerivationCase{"full_stops", "........", {'V', 'T', 'X'}, "1029384"},
                    DerivationCase{"thirty_two_characters",
                                   "abcdefghijklmnopqrstuvwxyz.01234",
                                   {'V', 'T', 'X'},
                                   "5555555"}),
    [](const testing::TestParamInfo<DerivationCase>& p) { return p.param.name; });

// Passwords that pack to the same bytes derive the same key.
TEST(KeyDerivationPacking, PasswordsWithTheSamePackingShareTheKey) {
    // Method 0 lets both passwords of a pair verify against the same token, although neither has
    // to be the one it was sealed with.
    StaticVectorFields svFields = passwordSv(0);
    const model::SealedToken token = model::sealTokenWithPassword(svFields, activeDv(), kPassword);
    // Letters pack as (code - 55) mod 16. For 'a' that is (97 - 55) mod 16 = 10 and for 'A' it is
    // 65 - 55 = 10, so case is lost. An odd length is filled up, so 12345 packs to 12 34 5D, just
    // like 12345D.
    const std::pair<const char*, const char*> pairs[] = {
        {"12345", "12345D"},  // odd length completed with D
        {"abcd", "ABCD"},     // hexadecimal digits of either case
        {"1234", "12341234"}, // K16 repeats the packed bytes
        {"ZZZZ", "3333"},     // (90 - 55) mod 16 = 3
    };
    for (const auto& [a, b] : pairs) {
        // Each password gets its own copy, so what the first call writes cannot influence the
        // second.
        Record dvA = token.dv;
        Record dvB = token.dv;
        const Verification first = verify(token.sv, dvA, a);
        const Verification second = verify(token.sv, dvB, b);
        EXPECT_EQ(first.code, 1);
        EXPECT_EQ(first.keyText, second.keyText) << a << " / " << b;
    }
}

TEST(KeyDerivationPacking, DerivationRoundsDoNotChangeTheKey) {
    StaticVectorFields svFields = passwordSv(0);
    const model::SealedToken token = model::sealTokenWithPassword(svFields, activeDv(), kPassword);
    Record svRounds = token.sv;
    // The byte is patched after sealing, so the two static vectors differ in nothing but the round
    // count.
    svRounds[sv::kDerivationRounds] = 200;
    Record dvA = token.dv;
    Record dvB = token.dv;
    EXPECT_EQ(verify(token.sv, dvA, "Pass.42").keyText, verify(svRounds, dvB, "Pass.42").keyText);
}

// ---- Check values --------------------------------------------------------------------------

struct CheckValueCase {
    const char* name;
    // Method 15 marks a token without a user password. Its case still goes through the same call
    // and must give the check value that the model returns for that method.
    uint8_t method;
    std::string password;
};

std::ostream& operator<<(std::ostream& os, const CheckValueCase& c) {
    return os << c.name;
}

class InitialPassword : public testing::TestWithParam<CheckValueCase> {};

// Packed bytes at odd positions stay at or below 9 in the digit-sum cases.
TEST_P(InitialPassword, SetsCheckValueTriesAndSealsBothSecrets) {
    const CheckValueCase& c = GetParam();
    const StaticVectorFields svFields = passwordSv(c.method);
    Record sv = svFields.bytes();
    Record dv = activeDv().bytes();
    // The expected key and the byte comparisons below need the records as they were, and the call
    // rewrites both in place.
    const Record svBefore = sv;
    const Record dvBefore = dv;
    // A null old password makes this the first password: the secrets are read in clear from the
    // records and sealed under the new key.
    ASSERT_EQ(VTKC_ChangePassword(sv.data(), dv.data(), nullptr, c.password.c_str()), 0);

    const Key16 key = model::passwordKey(svBefore, dvBefore, c.password);
    // Opening the sealed secrets with the independently derived key must give back the clear
    // values, which checks the key and the encryption together.
    EXPECT_EQ(model::staticSecretUnder(sv, key), svFields.staticSecret);
    EXPECT_EQ(model::tokenSecretUnder(dv, key), kTokenSecret);
    EXPECT_EQ(getBytes<4>(dv, dv::kPasswordCheck), model::checkValue(c.method, c.password));
    EXPECT_EQ(dv[dv::kPasswordTriesLeft], 3);
    // activeDv() starts this counter at 1, so a value of 5 shows that the call reset it to the
    // limit held in the static vector.
    EXPECT_EQ(dv[dv::kSecondaryTriesLeft], 5);
    for (std::size_t i = 0; i < 56; ++i) {
        // Bytes 5 to 20 are the 16 bytes of the static secret, the one part of the static vector
        // that may change.
        const bool secret = (i >= 5 && i <= 20);
        if (!secret) {
            EXPECT_EQ(sv[i], svBefore[i]) << "SV byte " << i;
        }
        // Bytes 10 to 25 hold the token secret. The bytes from 50 on are left out because the
        // check value and the try counters are rewritten there.
        const bool changed = (i >= 10 && i <= 25) || i >= 50;
        if (!changed) {
            EXPECT_EQ(dv[i], dvBefore[i]) << "DV byte " << i;
        }
    }
}

// In the digit-sum cases 1203 packs to 12 03, 7706 to 77 06 and 12039 to 12 03 9D. The byte at
// position 1, counted from zero, is 03 or 06, which keeps to the limit stated above the test.
INSTANTIATE_TEST_SUITE_P(Methods, InitialPassword,
                         testing::Values(CheckValueCase{"md5_digits", 2, "1234"},
                                         CheckValueCase{"md5_odd_length_mixed", 2, "abc.DEF9x"},
                                         CheckValueCase{"md5_thirty_two", 2, std::string(32, 'Q')},
                                         CheckValueCase{"digit_sum_1203", 1, "1203"},
                                         CheckValueCase{"digit_sum_7706", 1, "7706"},
                                         CheckValueCase{"digit_sum_odd_length", 1, "12039"},
                                         CheckValueCase{"constant_zero", 0, "1234"},
                                         CheckValueCase{"no_user_password", 15, "4711.0815"}),
                         [](const testing::TestParamInfo<CheckValueCase>& p) {
                             return p.param.name;
                         });

TEST(InitialPasswordDigitSum, ZeroSumIsRefusedWithRecordsUnchanged) {
    // Confirms the precondition with the model: if this password did not sum to zero, the refusal
    // below would test something else.
    ASSERT_EQ(model::digitSum("0000"), 0u);
    const StaticVectorFields svFields = passwordSv(1);
    Record sv = svFields.bytes();
    Record dv = activeDv().bytes();
    const Record svBefore = sv;
    const Record dvBefore = dv;
    EXPECT_EQ(VTKC_ChangePassword(sv.data(), dv.data(), nullptr, "0000"), VTKC_ERR_CHECK_SUM_ZERO);
    // The zero sum has to be detected before either secret is sealed, otherwise a refused call
    // would already have changed the records.
    EXPECT_EQ(sv, svBefore);
    EXPECT_EQ(dv, dvBefore);
}

// Method 0 is left out because no password can be wrong under it; the next test covers it.
TEST(VerifyPasswordCheckMethods, DigitSumAndMd5MatchTheRightPassword) {
    for (uint8_t method : {uint8_t{1}, uint8_t{2}}) {
        const model::SealedToken token =
            model::sealTokenWithPassword(passwordSv(method), activeDv(), "1203");
        Record dv = token.dv;
        EXPECT_EQ(verify(token.sv, dv, "1203").code, 1) << "method " << int{method};
        // A fresh copy still has 3 tries left, so the wrong password gives the plain error code
        // and not the error action.
        Record dvWrong = token.dv;
        EXPECT_EQ(verify(token.sv, dvWrong, "4567").code, VTKC_ERR_WRONG_PASSWORD)
            << "method " << int{method};
    }
}

// Under method 0 a result of 1 does not mean that the key opens the token. The typed password
// yields its own key, which differs from the sealing key, and no try is spent.
TEST(VerifyPasswordCheckMethods, ConstantZeroMatchesEveryPasswordWithItsOwnKey) {
    const model::SealedToken token =
        model::sealTokenWithPassword(passwordSv(0), activeDv(), kPassword);
    Record dv = token.dv;
    const Verification result = verify(token.sv, dv, kWrongPassword);
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(dv[dv::kPasswordTriesLeft], 3);
    EXPECT_EQ(result.keyText,
              model::keyText(model::passwordKey(token.sv, token.dv, kWrongPassword)));
    EXPECT_NE(result.keyText, token.keyText);
}

// ---- Verification: statuses, try counter and error action ----------------------------------

struct StatusCase {
    const char* name;
    // State 0 is not activated, 1 active, 5 password error and 6 activation error.
    uint8_t state;
    uint8_t triesLeft;
    uint8_t errorAction;
    bool correct;
    // In this table -5101 is the wrong-password code. The other results equal the state after the
    // call, for instance 5 when a token has just been marked.
    int expectedResult;
    uint8_t expectedState;
    uint8_t expectedTriesLeft;
    // When set, the test compares the whole record with the model's erased form and does not look
    // at the two expected fields above.
    bool erased;
};

std::ostream& operator<<(std::ostream& os, const StatusCase& c) {
    return os << c.name;
}

class VerifyPasswordStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(VerifyPasswordStatus, AppliesTheStateTable) {
    const StatusCase& c = GetParam();
    DynamicVectorFields dvFields = activeDv();
    dvFields.state = c.state;
    dvFields.passwordTriesLeft = c.triesLeft;
    // The SV is built directly, so error actions above 2 reach the engine.
    const model::SealedToken token =
        model::sealTokenWithPassword(passwordSv(2, c.errorAction), dvFields, kPassword);
    Record dv = token.dv;
    const char* typed = c.correct ? kPassword : kWrongPassword;
    const Verification result = verify(token.sv, dv, typed);

    EXPECT_EQ(result.code, c.expectedResult);
    // The key text is compared in each row, so a wrong password also yields the key derived from
    // it, even when the result is -5101 or the token is erased.
    EXPECT_EQ(result.keyText, model::keyText(model::passwordKey(token.sv, token.dv, typed)));
    if (c.erased) {
        EXPECT_EQ(dv, model::erased(token.dv));
        return;
    }
    // Starting from the sealed record and changing just the listed bytes makes the comparison fail
    // on any other byte the engine touches.
    Record expected = token.dv;
    expected[dv::kState] = c.expectedState;
    expected[dv::kPasswordTriesLeft] = c.expectedTriesLeft;
    // A correct password also restores the secondary counter from 1 to its limit, whatever the
    // state was before.
    if (c.correct) {
        expected[dv::kSecondaryTriesLeft] = 5;
    }
    EXPECT_EQ(dv, expected);
}

// A wrong password with tries left lowers the counter and gives -5101, so going from 1 to 0 is
// still an ordinary error. The error action applies when the counter is already 0. In state 5 a
// wrong password changes nothing and returns 5, whatever the action or counter. A correct password
// moves states 0 and 5 to 1, but state 6 stays 6 and has just its counters restored.
INSTANTIATE_TEST_SUITE_P(
    Table, VerifyPasswordStatus,
    testing::Values(
        StatusCase{"active_correct", 1, 2, 0, true, 1, 1, 3, false},
        StatusCase{"active_wrong_tries_left", 1, 3, 0, false, -5101, 1, 2, false},
        StatusCase{"active_wrong_last_try", 1, 1, 0, false, -5101, 1, 0, false},
        StatusCase{"active_wrong_exhausted_erase", 1, 0, 0, false, 0, 0, 0, true},
        StatusCase{"active_wrong_exhausted_mark", 1, 0, 1, false, 5, 5, 0, false},
        StatusCase{"active_wrong_exhausted_silent", 1, 0, 2, false, 1, 1, 0, false},
        StatusCase{"active_wrong_exhausted_action_3_acts_as_2", 1, 0, 3, false, 1, 1, 0, false},
        StatusCase{"active_wrong_exhausted_action_255_acts_as_2", 1, 0, 255, false, 1, 1, 0, false},
        StatusCase{"password_error_correct", 5, 0, 1, true, 1, 1, 3, false},
        StatusCase{"password_error_wrong_erase_action", 5, 0, 0, false, 5, 5, 0, false},
        StatusCase{"password_error_wrong_tries_left", 5, 2, 0, false, 5, 5, 2, false},
        StatusCase{"password_error_wrong_mark", 5, 0, 1, false, 5, 5, 0, false},
        StatusCase{"password_error_wrong_silent", 5, 2, 2, false, 5, 5, 2, false},
        StatusCase{"activation_error_correct", 6, 1, 0, true, 6, 6, 3, false},
        StatusCase{"activation_error_wrong_tries_left", 6, 2, 0, false, -5101, 6, 1, false},
        StatusCase{"activation_error_wrong_exhausted_erase", 6, 0, 0, false, 0, 0, 0, true},
        StatusCase{"activation_error_wrong_exhausted_mark", 6, 0, 1, false, 6, 6, 0, false},
        StatusCase{"activation_error_wrong_exhausted_silent", 6, 0, 2, false, 6, 6, 0, false},
        StatusCase{"activation_error_action_3_acts_as_2", 6, 0, 3, false, 6, 6, 0, false},
        StatusCase{"not_activated_matching", 0, 0, 0, true, 1, 1, 3, false},
        StatusCase{"not_activated_wrong_tries_left", 0, 2, 0, false, -5101, 0, 1, false}),
    [](const testing::TestParamInfo<StatusCase>& p) { return p.param.name; });

// The limit of 3 gives three counted errors, with 2, 1 and 0 tries left. The erase happens on the
// fourth attempt, which finds the counter at 0.
TEST(VerifyPasswordSequence, ThreeWrongPasswordsCountThenTheFourthErases) {
    const model::SealedToken token =
        model::sealTokenWithPassword(passwordSv(2, 0), activeDv(), kPassword);
    Record dv = token.dv;
    for (uint8_t left : {uint8_t{2}, uint8_t{1}, uint8_t{0}}) {
        EXPECT_EQ(verify(token.sv, dv, kWrongPassword).code, VTKC_ERR_WRONG_PASSWORD);
        EXPECT_EQ(dv[dv::kPasswordTriesLeft], left);
    }
    // Must be computed before the next call, because that call overwrites dv and the erased form
    // is built from the current record.
    const Record expectedErased = model::erased(dv);
    EXPECT_EQ(verify(token.sv, dv, kWrongPassword).code, 0);
    EXPECT_EQ(dv, expectedErased);
    EXPECT_EQ(dv[dv::kState], 0);
}

TEST(VerifyPasswordSequence, PasswordErrorModeLastsUntilTheNextCorrectPassword) {
    DynamicVectorFields dvFields = activeDv();
    // With one try left, the first wrong password uses it up and the second one triggers the mark
    // action.
    dvFields.passwordTriesLeft = 1;
    const model::SealedToken token =
        model::sealTokenWithPassword(passwordSv(2, 1), dvFields, kPassword);
    Record dv = token.dv;
    EXPECT_EQ(verify(token.sv, dv, kWrongPassword).code, VTKC_ERR_WRONG_PASSWORD);
    const Verification marked = verify(token.sv, dv, kWrongPassword);
    EXPECT_EQ(marked.code, 5);
    EXPECT_EQ(dv[dv::kState], 5);
    EXPECT_NE(marked.keyText, token.keyText); // a wrong key, accepted silently
    // In state 5 a further wrong password gives the same result again, and the counter stays at 0
    // instead of wrapping below it.
    EXPECT_EQ(verify(token.sv, dv, kWrongPassword).code, 5);
    EXPECT_EQ(dv[dv::kPasswordTriesLeft], 0);
    // The correct password ends the error state by itself: state 1, a full try counter and the
    // real key all come back in a single call.
    const Verification recovered = verify(token.sv, dv, kPassword);
    EXPECT_EQ(recovered.code, 1);
    EXPECT_EQ(recovered.keyText, token.keyText);
    EXPECT_EQ(dv[dv::kState], 1);
    EXPECT_EQ(dv[dv::kPasswordTriesLeft], 3);
}

// ---- Change of password --------------------------------------------------------------------

TEST(ChangePassword, ReKeysBothSecretsFromTheOldPasswordToTheNewOne) {
    const model::SealedToken token =
        model::sealTokenWithPassword(passwordSv(2), activeDv(), kPassword);
    Record sv = token.sv;
    Record dv = token.dv;
    ASSERT_EQ(VTKC_ChangePassword(sv.data(), dv.data(), kPassword, "New.pass7"), 0);
    // Derived from the token as sealed, because sv and dv have already been rewritten at this
    // point.
    const Key16 newKey = model::passwordKey(token.sv, token.dv, "New.pass7");
    // The clear static secret before and after must agree, each opened with the key that was valid
    // at that time.
    EXPECT_EQ(model::staticSecretUnder(sv, newKey), model::staticSecretUnder(token.sv, token.key));
    EXPECT_EQ(model::tokenSecretUnder(dv, newKey), kTokenSecret);
    EXPECT_EQ(getBytes<4>(dv, dv::kPasswordCheck), model::md5CheckValue("New.pass7"));

    // Verifying afterwards shows that the new check value and the new key belong together, so the
    // changed token is usable with the new password.
    Record dvAfter = dv;
    const Verification result = verify(sv, dvAfter, "New.pass7");
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.keyText, model::keyText(newKey));
}

// The old password serves purely as the source of the decryption key, so a return of 0 does not
// confirm that it was correct.
TEST(ChangePassword, DoesNotCompareTheOldPasswordWithTheCheckValue) {
    const model::SealedToken token =
        model::sealTokenWithPassword(passwordSv(2), activeDv(), kPassword);
    Record sv = token.sv;
    Record dv = token.dv;
    ASSERT_EQ(VTKC_ChangePassword(sv.data(), dv.data(), kWrongPassword, "5678"), 0);
    const Key16 wrongKey = model::passwordKey(token.sv, token.dv, kWrongPassword);
    const Key16 newKey = model::passwordKey(token.sv, token.dv, "5678");
    // Decrypting with the wrong key gives other bytes, and exactly those are sealed under the new
    // key. The result is therefore compared with the wrongly opened secret and not with
    // kTokenSecret.
    EXPECT_EQ(model::tokenSecretUnder(dv, newKey), model::tokenSecretUnder(token.dv, wrongKey));
}

TEST(ChangePassword, RefusesAnOldPasswordOnATokenThatIsNotActivated) {
    DynamicVectorFields dvFields = activeDv();
    // State 0 is refused here because an old password is given. Without one, the call sets the
    // first password.
    dvFields.state = 0;
    const model::SealedToken token =
        model::sealTokenWithPassword(passwordSv(2), dvFields, kPassword);
    Record sv = token.sv;
    Record dv = token.dv;
    // The state is checked before the new password's rules.
    EXPECT_EQ(VTKC_ChangePassword(sv.data(), dv.data(), kPassword, "x"),
              VTKC_ERR_CHANGE_NOT_ACTIVE);
    // This new password keeps to the rules, so the state is the sole reason left for the refusal.
    EXPECT_EQ(VTKC_ChangePassword(sv.data(), dv.data(), kPassword, "5678"),
              VTKC_ERR_CHANGE_NOT_ACTIVE);
    EXPECT_EQ(sv, token.sv);
    EXPECT_EQ(dv, token.dv);
}

TEST(ChangePassword, RefusesRuleBreakingPasswordsAndZeroDigitSumsWithRecordsUnchanged) {
    struct Case {
        const char* name;
        uint8_t method;
        const char* oldPassword;
        const char* newPassword;
        int expected;
    };
    // The old password is held to the same rules as the new one, hence the case with "12". The
    // zero digit sum concerns the new password, as it is the one whose check value would be
    // stored.
    const Case cases[] = {
        {"old_too_short", 2, "12", "5678", VTKC_ERR_PASSWORD_RULES},
        {"new_too_short", 2, kPassword, "567", VTKC_ERR_PASSWORD_RULES},
        {"new_empty", 2, kPassword, "", VTKC_ERR_PASSWORD_RULES},
        {"new_thirty_three", 2, kPassword, "abcdefghijklmnopqrstuvwxyz0123456",
         VTKC_ERR_PASSWORD_RULES},
        {"digit_sum_zero_with_old", 1, kPassword, "0000", VTKC_ERR_CHECK_SUM_ZERO},
    };
    for (const Case& c : cases) {
        // Each case seals its own token, because the method differs between cases and a record
        // changed by one case must not reach the next.
        const model::SealedToken token =
            model::sealTokenWithPassword(passwordSv(c.method), activeDv(), kPassword);
        Record sv = token.sv;
        Record dv = token.dv;
        EXPECT_EQ(VTKC_ChangePassword(sv.data(), dv.data(), c.oldPassword, c.newPassword),
                  c.expected)
            << c.name;
        EXPECT_EQ(sv, token.sv) << c.name;
        EXPECT_EQ(dv, token.dv) << c.name;
    }
}

// ---- Re-keying -----------------------------------------------------------------------------

constexpr Key16 kOldKey = {0x0F, 0x1E, 0x2D, 0x3C, 0x4B, 0x5A, 0x69, 0x78,
                           0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF0};
// These keys are passed as key text, so re-keying is tested without any password or derivation.
constexpr Key16 kNewKey = {0xC0, 0xFF, 0xEE, 0x15, 0x60, 0x0D, 0xBE, 0xEF,
                           0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};

TEST(ChangeKey, SecretsUnderTheNewKeyEqualThoseUnderTheOldKey) {
    const model::SealedToken token = model::sealToken(passwordSv(), activeDv(), kOldKey);
    Record sv = token.sv;
    Record dv = token.dv;
    const std::string oldText = model::keyText(kOldKey);
    const std::string newText = model::keyText(kNewKey);
    ASSERT_EQ(VTKC_ChangeKey(sv.data(), dv.data(), oldText.c_str(), newText.c_str()), 0);
    EXPECT_EQ(model::staticSecretUnder(sv, kNewKey), model::staticSecretUnder(token.sv, kOldKey));
    EXPECT_EQ(model::tokenSecretUnder(dv, kNewKey), kTokenSecret);
    // Only the two secrets may change. Unlike a change of password, re-keying leaves the check
    // value and the try counters as they are, so the bytes from 50 on are compared as well.
    for (std::size_t i = 0; i < 56; ++i) {
        if (i < 5 || i > 20) {
            EXPECT_EQ(sv[i], token.sv[i]) << "SV byte " << i;
        }
        if (i < 10 || i > 25) {
            EXPECT_EQ(dv[i], token.dv[i]) << "DV byte " << i;
        }
    }
}

TEST(ChangeKey, WithoutAnOldKeyTheSecretsAreTakenInClear) {
    // A null pointer and an empty text both mean that there is no old key. The cast gives the two
    // list elements the same type, which the loop needs to deduce one.
    for (const char* oldKey : {static_cast<const char*>(nullptr), ""}) {
        const StaticVectorFields svFields = passwordSv();
        DynamicVectorFields dvFields = activeDv();
        dvFields.state = 0; // the state right after a code check on a fresh token
        // bytes() leaves the secrets unsealed, which is the form the engine expects when no old
        // key is given.
        Record sv = svFields.bytes();
        Record dv = dvFields.bytes();
        const std::string newText = model::keyText(kNewKey);
        ASSERT_EQ(VTKC_ChangeKey(sv.data(), dv.data(), oldKey, newText.c_str()), 0);
        EXPECT_EQ(model::staticSecretUnder(sv, kNewKey), svFields.staticSecret);
        EXPECT_EQ(model::tokenSecretUnder(dv, kNewKey), kTokenSecret);
    }
}

// Giving an old key says that the secrets are already sealed, which is accepted for an activated
// token but not in state 0. Without an old key the same state is allowed, as the previous test
// shows.
TEST(ChangeKey, RefusesAnOldKeyOnATokenThatIsNotActivated) {
    DynamicVectorFields dvFields = activeDv();
    dvFields.state = 0;
    const model::SealedToken token = model::sealToken(passwordSv(), dvFields, kOldKey);
    Record sv = token.sv;
    Record dv = token.dv;
    const std::string newText = model::keyText(kNewKey);
    EXPECT_EQ(VTKC_ChangeKey(sv.data(), dv.data(), token.keyText.c_str(), newText.c_str()),
              VTKC_ERR_REKEY_NOT_ACTIVE);
    // The state is checked before the old key text's form.
    EXPECT_EQ(VTKC_ChangeKey(sv.data(), dv.data(), "bad", newText.c_str()),
              VTKC_ERR_REKEY_NOT_ACTIVE);
    EXPECT_EQ(sv, token.sv);
    EXPECT_EQ(dv, token.dv);
}

TEST(ChangeKey, RefusesKeyTextsThatAreNotThirtyTwoUpperCaseHexadecimalCharacters) {
    const std::string good = model::keyText(kNewKey);
    std::string lower = good;
    // The text of kNewKey starts with C0FFEE, so position 3 holds 'F' and this changes nothing but
    // its case.
    lower[3] = 'f';
    // Each text breaks one condition: case, length 31, length 33, a letter beyond F, a space that
    // keeps the length at 32, and no text at all.
    const std::string badTexts[] = {
        lower,
        good.substr(0, 31),
        good + "0",
        "G" + good.substr(1),
        good.substr(0, 16) + " " + good.substr(17),
        "", // an empty new key text
    };
    const model::SealedToken token = model::sealToken(passwordSv(), activeDv(), kOldKey);
    for (const std::string& bad : badTexts) {
        // Both calls below must refuse and leave these copies unchanged, which is why the second
        // can use them again.
        Record sv = token.sv;
        Record dv = token.dv;
        // An empty old key is not malformed but means that there is none, so the empty text is
        // tried as a new key alone.
        if (!bad.empty()) {
            EXPECT_EQ(VTKC_ChangeKey(sv.data(), dv.data(), bad.c_str(), good.c_str()),
                      VTKC_ERR_KEY_TEXT)
                << "old key '" << bad << "'";
            EXPECT_EQ(sv, token.sv);
            EXPECT_EQ(dv, token.dv);
        }
        // The old key is the right one here and the token is active, so the refusal can come from
        // the new text alone.
        EXPECT_EQ(VTKC_ChangeKey(sv.data(), dv.data(), token.keyText.c_str(), bad.c_str()),
                  VTKC_ERR_KEY_TEXT)
            << "new key '" << bad << "'";
        EXPECT_EQ(sv, token.sv);
        EXPECT_EQ(dv, token.dv);
    }
}

} // namespace
} // namespace vtest
