/*
 * Collects the old and the new password, checks them and asks the token operations to change the
 * password. Next runs the whole sequence: a failed check puts the focus on the field at fault, a
 * success closes the screen, and a failed change shows its message and closes only if the token
 * now needs activation. The store's settings supply both the minimum length and that last answer.
 */
#include "screens/token/ChangePasswordView.h"

#include "screens/ResultView.h"
#include "screens/ScreenMessages.h"
#include "screens/token/ChangePasswordRules.h"
#include "shell/Application.h"
#include "store/ResultMessage.h"
#include "store/TokenSettings.h"
#include "ui/InputField.h"
#include "ui/TitleBar.h"

namespace velotrix {

namespace {

// Between the new password's field and its reveal switch.
constexpr int revealGap = 3;
constexpr TextKey titleKey = TextKey::ChangePasswordViewTextTitle;
constexpr ImageKey imageKey = ImageKey::VelotrixSettingsViewImageChangePassword;

} // namespace

ChangePasswordView::ChangePasswordView(Application& app, QWidget* parent)
    : InputScreen(ScreenId::ChangePasswordView, app.screenEnvironment(), {.back = endcode::left},
                  parent),
      m_app(app) {}

void ChangePasswordView::layoutInputs() {
    const CustomCatalog& catalogue = environment().catalogue;
    const TitleBar* title = createTitleBar(catalogue.text(titleKey), catalogue.image(imageKey),
                                           catalogue.builtinPicture(imageKey));
    setSoftKeys(command::back, command::next);

    InputRows& inputs = addInputRows(*title, revealGap);
    const auto addPassword = [&](LabelKey label, int labelId, int fieldId, int revealId) {
        return inputs
            .add({.label = catalogue.label(label).text,
                  .labelId = labelId,
                  .fieldId = fieldId,
                  .maxLength = static_cast<int>(passwordWidth),
                  .masked = true,
                  .revealId = revealId})
            .field;
    };
    namespace id = changepasswordcontrol;
    // The old password passes 0 as its reveal id, where the new one passes a real control id.
    m_oldField = addPassword(LabelKey::ChangePasswordViewLabelOldPasswordSectionTitle, id::oldLabel,
                             id::oldField, 0);
    // Only the new password can be shown as typed: there is no confirmation field.
    m_newField = addPassword(LabelKey::ChangePasswordViewLabelNewPasswordSectionTitle, id::newLabel,
                             id::newField, id::newReveal);
}

QWidget* ChangePasswordView::firstField() const {
    return m_oldField;
}

void ChangePasswordView::next() {
    // Both texts are cut to passwordWidth before the checks, so the rules and the password change
    // work on the same characters.
    const QString oldPassword = m_oldField->text().left(passwordWidth);
    const QString newPassword = m_newField->text().left(passwordWidth);
    TokenStore& store = m_app.tokenStore();
    if (const std::optional<ChangePasswordProblem> problem =
            changePasswordProblem(oldPassword, newPassword, store.settings().minPasswordLength(),
                                  environment().catalogue)) {
        // The message runs to its end before the focus is set, so the user returns to the field
        // that needs correcting.
        showScreenMessage(problem->message);
        (problem->field == ChangePasswordField::New ? m_newField : m_oldField)->setFocus();
        return;
    }
    const int result = m_app.tokenOperations().changePassword(oldPassword, newPassword);
    // Only 1 counts as success here; other results, 0 included, go on to the message below.
    if (result == 1) {
        finish(endcode::left);
        return;
    }
    showScreenMessage(resultMessage(result, environment().catalogue, store));
    // The settings are fetched again after the attempt, because a failed change can leave the
    // token needing activation, and another try would then be pointless.
    if (store.settings().needsActivation()) {
        finish(endcode::left);
        return;
    }
    // The token is still usable, so the screen stays open for another try, starting at the old
    // password.
    m_oldField->setFocus();
}

void ChangePasswordView::showScreenMessage(const QString& text) {
    noteNestedEnd(showMessage(
        environment(), screenMessage(environment().catalogue, titleKey, imageKey, text), this));
}

} // namespace velotrix
