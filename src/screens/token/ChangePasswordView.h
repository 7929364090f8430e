// The change password screen: the old and the new local password, checked in the order of
// ChangePasswordRules, then the facade's password change. The new password can be shown as
// typed through its reveal switch (there is no confirmation field); it starts masked. Closes
// after a success, after Back, or after a failure that left the token unusable; always ends
// with code 0.
#pragma once

#include "shell/InputScreen.h"

namespace velotrix {

class Application;
class InputField;

namespace changepasswordcontrol {
inline constexpr int oldLabel = 1012;
inline constexpr int oldField = 1013;
inline constexpr int newLabel = 1014;
inline constexpr int newField = 1015;
inline constexpr int newReveal = 1016;
} // namespace changepasswordcontrol

class ChangePasswordView : public InputScreen {
    Q_OBJECT

public:
    explicit ChangePasswordView(Application& app, QWidget* parent = nullptr);

protected:
    void layoutInputs() override;
    void next() override;
    QWidget* firstField() const override;

private:
    void showScreenMessage(const QString& text);

    Application& m_app;
    InputField* m_oldField = nullptr;
    InputField* m_newField = nullptr;
};

} // namespace velotrix
