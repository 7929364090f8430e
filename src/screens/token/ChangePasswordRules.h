// The checks of the change password screen, in their order: the new password before the old
// one, so that a user who leaves both fields empty hears first about the new password.
#pragma once

#include "custom/CustomCatalog.h"

#include <QString>
#include <optional>

namespace velotrix {

enum class ChangePasswordField { Old, New };

struct ChangePasswordProblem {
    ChangePasswordField field; // the field that gets the focus
    QString message;
};

// The first failing check (new empty, new shorter than minLength, old empty, old shorter
// than minLength), or nullopt when both pass. A minimum of 0 leaves the empty checks.
std::optional<ChangePasswordProblem> changePasswordProblem(const QString& oldPassword,
                                                           const QString& newPassword,
                                                           int minLength,
                                                           const CustomCatalog& catalogue);

} // namespace velotrix
