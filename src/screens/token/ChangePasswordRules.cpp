/*
 * Checks both passwords of the change with one helper, which gets the field and its two text keys
 * from the caller. The result carries the field along with the message, so the screen can both
 * explain the problem and place the focus.
 */
#include "screens/token/ChangePasswordRules.h"

namespace velotrix {

namespace {

std::optional<ChangePasswordProblem> check(const QString& password, int minLength,
                                           ChangePasswordField field, TextKey empty,
                                           TextKey tooShort, const CustomCatalog& catalogue) {
    if (password.isEmpty()) {
        return ChangePasswordProblem{field, catalogue.text(empty)};
    }
    // With a minimum of 6, five characters fail and six pass. An empty password has already
    // returned with its own message.
    if (password.size() < minLength) {
        return ChangePasswordProblem{field,
                                     catalogue.textWithMinPasswordLength(tooShort, minLength)};
    }
    return std::nullopt;
}

} // namespace

std::optional<ChangePasswordProblem> changePasswordProblem(const QString& oldPassword,
                                                           const QString& newPassword,
                                                           int minLength,
                                                           const CustomCatalog& catalogue) {
    // A problem with the new password returns at once, so the old one is not looked at until the
    // new one passes.
    if (auto problem = check(newPassword, minLength, ChangePasswordField::New,
                             TextKey::ChangePasswordViewTextErrorNoNewPassword,
                             TextKey::ChangePasswordViewTextErrorNewPasswordTooShort, catalogue)) {
        return problem;
    }
    return check(oldPassword, minLength, ChangePasswordField::Old,
                 TextKey::ChangePasswordViewTextErrorNoOldPassword,
                 TextKey::ChangePasswordViewTextErrorOldPasswordTooShort, catalogue);
}

} // namespace velotrix
