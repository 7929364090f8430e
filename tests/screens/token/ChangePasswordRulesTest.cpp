/*
 * Checks which problem changePasswordProblem reports for a pair of passwords and a minimum length,
 * row by row from a table. The rows fix the order of the checks: the new password comes before the
 * old one, so two empty fields name the new one. A row without a field expects no problem;
 * otherwise both the field and the exact message must match.
 */
#include "screens/token/ChangePasswordRules.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace velotrix {
namespace {

struct ChangeCase {
    const char* name;
    const char* oldPassword;
    const char* newPassword;
    int minLength;
    std::optional<ChangePasswordField> field; // nullopt: both pass
    // Not compared when field is nullopt, so those rows leave it empty.
    const char* message;
};

// GoogleTest finds this by the argument's type and prints the row's name in place of its raw
// bytes.
void PrintTo(const ChangeCase& c, std::ostream* out) {
    *out << c.name;
}

class ChangePasswordRulesTest : public testing::TestWithParam<ChangeCase> {};

TEST_P(ChangePasswordRulesTest, FirstFailingCheck) {
    const ChangeCase& c = GetParam();
    // A catalogue with nothing loaded into it supplies the built-in texts, which the messages in
    // the table repeat.
    const CustomCatalog catalogue;
    const std::optional<ChangePasswordProblem> problem =
        changePasswordProblem(QString::fromLatin1(c.oldPassword),
                              QString::fromLatin1(c.newPassword), c.minLength, catalogue);
    if (!c.field) {
        EXPECT_FALSE(problem);
        return;
    }
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->field, *c.field);
    EXPECT_EQ(problem->message, QString::fromLatin1(c.message));
}

// The minimum is inclusive: with 4, "ab" is too short and "abcd" passes. A minimum of 0 switches
// off only the length check, so an empty old password still fails. Equal passwords are no problem.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangePasswordRulesTest,
    testing::Values(ChangeCase{"BothEmptyNamesTheNewFirst", "", "", 4, ChangePasswordField::New,
                               "You must enter a new password."},
                    ChangeCase{"NewShortBeforeOldEmpty", "", "abc", 4, ChangePasswordField::New,
                               "The New Password is too short. Min Password length is 4"},
                    ChangeCase{"OldEmpty", "", "abcd", 4, ChangePasswordField::Old,
                               "You must enter an old password."},
                    ChangeCase{"OldShort", "ab", "abcd", 4, ChangePasswordField::Old,
                               "The Old Password is too short. Min Password length is 4"},
                    ChangeCase{"BothLongEnough", "abcd", "efghij", 4, std::nullopt, ""},
                    ChangeCase{"EqualPasswordsPass", "abcd", "abcd", 4, std::nullopt, ""},
                    ChangeCase{"MinimumZeroOnlyEmptyChecks", "a", "b", 0, std::nullopt, ""},
                    ChangeCase{"MinimumZeroOldEmpty", "", "b", 0, ChangePasswordField::Old,
                               "You must enter an old password."}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace velotrix
