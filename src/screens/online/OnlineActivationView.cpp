/*
 * Runs both stages of the activation on one form whose rows are exchanged midway. Next first goes
 * to askServer, which keeps an accepted answer and its time shift in m_answer and m_timeShift and
 * lets startActivationStage swap the rows. From then on Next goes to activate, which checks the
 * entry, combines it with the kept answer for the token store, and either ends the screen or
 * leaves it open for another try. The widgets of both stages stay in m_fields, so the hidden
 * identifier can still be read at the end.
 */
#include "screens/online/OnlineActivationView.h"

#include "platform/BuildSettings.h"
#include "screens/ResultView.h"
#include "screens/ScreenMessages.h"
#include "screens/online/OnlineScreens.h"
#include "shell/Application.h"
#include "store/ResultMessage.h"
#include "ui/InputField.h"
#include "ui/TitleBar.h"

namespace velotrix {

OnlineActivationView::OnlineActivationView(Application& app, QWidget* parent)
    : InputScreen(ScreenId::OnlineActivationView, app.screenEnvironment(),
                  {.back = endcode::back, .exit = endcode::exit}, parent),
      m_app(app) {}

void OnlineActivationView::layoutInputs() {
    const CustomCatalog& catalogue = environment().catalogue;
    m_title =
        createTitleBar(catalogue.text(TextKey::OnlineActivationViewTextTitle),
                       catalogue.image(ImageKey::VelotrixSettingsViewImageReactivate),
                       catalogue.builtinPicture(ImageKey::VelotrixSettingsViewImageReactivate));
    m_identifierRows = &addRows(onlineRows(OnlineStage::Identifier, m_token));

    // The reactivation flag is read here, while the keys are laid out, so a later setReactivation
    // would not change them.
    setSoftKeys(onlineOffersExit(m_app.document().offlineActivation.enabled, m_reactivation)
                    ? command::exit
                    : command::back,
                command::next);
}

// Each call starts a new group of rows at the title bar, so the groups of the two stages share the
// same place and only one may be visible. The widgets are recorded in m_fields, through which the
// other methods reach them.
InputRows& OnlineActivationView::addRows(const std::vector<OnlineRow>& rows) {
    InputRows& inputs = addInputRows(*m_title);
    for (const OnlineRow& row : rows) {
        m_fields[row.field] = inputs
                                  .add({.label = environment().catalogue.label(row.label).text,
                                        .labelId = row.labelId,
                                        .fieldId = row.fieldId,
                                        .maxLength = row.maxLength,
                                        .digitsOnly = row.digitsOnly,
                                        .revealId = row.revealId})
                                  .field;
    }
    return inputs;
}

// Follows the stage, because the identifier's widget stays in m_fields after it is hidden. Null
// when the stage's field has no row.
QWidget* OnlineActivationView::firstField() const {
    const auto found =
        m_fields.find(m_stage == OnlineStage::Identifier ? OnlineField::Identifier
                                                         : OnlineField::ActivationPassword);
    return found == m_fields.end() ? nullptr : found->second;
}

void OnlineActivationView::next() {
    // The identifier is taken first in both stages: the activation stores it.
    const QString identifier = fieldText(OnlineField::Identifier);
    if (m_stage == OnlineStage::Identifier) {
        askServer(identifier);
    } else {
        activate(identifier);
    }
}

void OnlineActivationView::askServer(const QString& identifier) {
    // Only Proceed fills these two, so an abandoned or refused exchange leaves them empty rather
    // than holding an earlier answer.
    m_answer = ActivationAnswer{};
    m_timeShift = 0;
    const ActivationExchangeOutcome outcome = runOnlineActivationExchange(
        m_app.document(), identifier, waitingScreenOver(environment(), this));
    switch (outcome.status) {
    case ActivationExchangeStatus::Abandoned:
        break;
    case ActivationExchangeStatus::Refused:
        if (outcome.message && showScreenMessage(outcome.message->text)) {
            focusField(OnlineField::Identifier);
        }
        break;
    case ActivationExchangeStatus::Proceed:
        // The answer is stored before the stage changes, because startActivationStage reads the
        // activation data from m_answer.
        m_answer = outcome.answer;
        m_timeShift = outcome.timeShift;
        startActivationStage();
        break;
    }
}

void OnlineActivationView::startActivationStage() {
    m_stage = OnlineStage::Activation;
    // The token must be known before the rows are added, since onlineRows chooses them by it.
    m_token = activatedToken(m_answer.activationData);
    m_identifierRows->setVisible(false);
    addRows(onlineRows(OnlineStage::Activation, m_token));
    focusField(OnlineField::ActivationPassword);
}

void OnlineActivationView::activate(const QString& identifier) {
    // A row that the token did not call for has no entry in m_fields, so its text arrives here as
    // an empty string.
    const OnlineEntry entry{fieldText(OnlineField::ActivationPassword),
                            fieldText(OnlineField::LocalPassword), fieldText(OnlineField::UserId)};
    const QString defaultPassword = QString::fromLatin1(build::defaultPassword);
    const CustomCatalog& catalogue = environment().catalogue;
    // These checks come before the store is used: a failed one shows its message, returns the user
    // to the field concerned and ends the attempt.
    if (const auto failure = firstFailedActivationCheck(m_token, entry, defaultPassword)) {
        if (showScreenMessage(activationFailureMessage(catalogue, *failure, m_token))) {
            focusField(failure->field);
        }
        return;
    }

    TokenStore& store = m_app.tokenStore();
    const int result =
        completeOnlineActivation(m_app.tokenOperations(), store,
                                 onlineActivationRequest(m_token, entry, m_answer, m_timeShift,
                                                         identifier, defaultPassword));
    // Result 0 shows nothing. Any other result is shown first, and if the system closed that
    // message this screen is ending too, so neither finish nor a focus change may follow.
    if (result != 0 && !showScreenMessage(resultMessage(result, catalogue, store))) {
        return;
    }
    // The store is asked after the attempt, so the decision sees the state the attempt left behind
    // and not the result alone.
    if (activationEndsScreen(result, !store.settings().needsActivation())) {
        finish(endcode::done);
        return;
    }
    focusField(OnlineField::ActivationPassword);
}

bool OnlineActivationView::showScreenMessage(const QString& text) {
    return noteNestedEnd(
        showMessage(environment(),
                    screenMessage(environment().catalogue, TextKey::OnlineActivationViewTextTitle,
                                  ImageKey::VelotrixSettingsViewImageReactivate, text),
                    this));
}

// Does nothing for a field without a row or for a hidden one, as the identifier is in the
// activation stage.
void OnlineActivationView::focusField(OnlineField field) {
    const auto found = m_fields.find(field);
    if (found != m_fields.end() && found->second->isVisible()) {
        found->second->setFocus(Qt::OtherFocusReason);
    }
}

QString OnlineActivationView::fieldText(OnlineField field) const {
    const auto found = m_fields.find(field);
    return found == m_fields.end() ? QString() : found->second->text();
}

} // namespace velotrix
