#include "screens/token/ChangePasswordView.h"

#include "screens/FormControls.h"
#include "screens/FormRows.h"
#include "screens/ResultView.h"
#include "screens/ScreenMessages.h"
#include "screens/token/ChangePasswordRules.h"
#include "shell/Application.h"
#include "store/ResultMessage.h"
#include "store/TokenSettings.h"
#include "ui/InputField.h"
#include "ui/RevealToggle.h"
#include "ui/TitleBar.h"

namespace velotrix {

namespace {

constexpr int focusDelayMilliseconds = 500;
constexpr int toggleGap = 3;
constexpr TextKey titleKey = TextKey::ChangePasswordViewTextTitle;
constexpr ImageKey imageKey = ImageKey::VelotrixSettingsViewImageChangePassword;

InputField* addPasswordField(ScreenBase& screen, QRect rect, int controlId,
                             const StaticText& label) {
    InputField* field = addInputField(screen, rect, controlId, label);
    field->setMasked(true);
    field->setLengthLimit(static_cast<int>(passwordWidth));
    return field;
}

} // namespace

ChangePasswordView::ChangePasswordView(Application& app, QWidget* parent)
    : ScreenBase(ScreenId::ChangePasswordView, app.screenEnvironment(), parent), m_app(app) {
    m_focusTimer.setSingleShot(true);
    m_focusTimer.setInterval(focusDelayMilliseconds);
    connect(&m_focusTimer, &QTimer::timeout, this, [this] { m_oldField->setFocus(); });
}

void ChangePasswordView::layoutScreen() {
    const ScreenEnvironment& env = environment();
    const CustomCatalog& catalogue = env.catalogue;
    const TitleBar* title = createTitleBar(catalogue.text(titleKey), catalogue.image(imageKey),
                                           catalogue.builtinPicture(imageKey));
    createSoftKeyBar(2);
    addCommand(command::back, 0);
    addCommand(command::next, 1);

    const std::vector<FormRow> rows =
        formRows(env.clientSize.width(), title->height(), env.styles.height(StyleSlot::Label),
                 env.styles.height(StyleSlot::TextField), 2);
    const FormRow& oldRow = rows[0];
    const FormRow& newRow = rows[1];
    const StaticText* oldLabel = addLabelText(
        *this, catalogue.label(LabelKey::ChangePasswordViewLabelOldPasswordSectionTitle).text,
        oldRow.label, changepasswordcontrol::oldLabel);
    m_oldField = addPasswordField(*this, oldRow.field, changepasswordcontrol::oldField, *oldLabel);

    const StaticText* newLabel = addLabelText(
        *this, catalogue.label(LabelKey::ChangePasswordViewLabelNewPasswordSectionTitle).text,
        newRow.label, changepasswordcontrol::newLabel);
    // The reveal switch is a square at the right end of the new password's row.
    const int side = newRow.field.height();
    QRect newField = newRow.field;
    newField.setRight(newRow.field.right() - side - toggleGap);
    m_newField = addPasswordField(*this, newField, changepasswordcontrol::newField, *newLabel);
    new RevealToggle(*m_newField,
                     QRect(newRow.field.right() - side + 1, newRow.field.top(), side, side),
                     client(), changepasswordcontrol::newReveal);

    m_focusTimer.start();
}

void ChangePasswordView::handleCommand(int commandId) {
    switch (commandId) {
    case command::next:
        next();
        break;
    case command::back:
        finish();
        break;
    default:
        break;
    }
}

void ChangePasswordView::next() {
    const QString oldPassword = m_oldField->text().left(passwordWidth);
    const QString newPassword = m_newField->text().left(passwordWidth);
    TokenStore& store = m_app.tokenStore();
    if (const std::optional<ChangePasswordProblem> problem =
            changePasswordProblem(oldPassword, newPassword, store.settings().minPasswordLength(),
                                  environment().catalogue)) {
        showScreenMessage(problem->message);
        (problem->field == ChangePasswordField::New ? m_newField : m_oldField)->setFocus();
        return;
    }
    const int result = m_app.tokenOperations().changePassword(oldPassword, newPassword);
    if (result == 1) {
        finish();
        return;
    }
    showScreenMessage(resultMessage(result, environment().catalogue, store));
    if (store.settings().needsActivation()) {
        finish();
        return;
    }
    m_oldField->setFocus();
}

void ChangePasswordView::showScreenMessage(const QString& text) {
    const int endCode = showMessage(
        environment(), screenMessage(environment().catalogue, titleKey, imageKey, text), this);
    m_closedBySystem = m_closedBySystem || endCode == endcode::closed;
}

void ChangePasswordView::finish() {
    m_focusTimer.stop();
    if (!m_closedBySystem) {
        endScreen(endcode::left);
    }
}

} // namespace velotrix
