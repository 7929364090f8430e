#include "screens/online/OnlineActivationView.h"

#include "platform/BuildSettings.h"
#include "screens/FormControls.h"
#include "screens/FormRows.h"
#include "screens/ResultView.h"
#include "screens/ScreenMessages.h"
#include "screens/online/OnlineScreens.h"
#include "shell/Application.h"
#include "store/ResultMessage.h"
#include "ui/InputField.h"
#include "ui/RevealToggle.h"
#include "ui/StaticText.h"
#include "ui/TitleBar.h"

namespace velotrix {

namespace {
constexpr int focusDelayMilliseconds = 500;
} // namespace

OnlineActivationView::OnlineActivationView(Application& app, QWidget* parent)
    : ScreenBase(ScreenId::OnlineActivationView, app.screenEnvironment(), parent), m_app(app) {
    m_focusTimer.setSingleShot(true);
    connect(&m_focusTimer, &QTimer::timeout, this, [this] { focusField(OnlineField::Identifier); });
}

void OnlineActivationView::layoutScreen() {
    const CustomCatalog& catalogue = environment().catalogue;
    const TitleBar* title =
        createTitleBar(catalogue.text(TextKey::OnlineActivationViewTextTitle),
                       catalogue.image(ImageKey::VelotrixSettingsViewImageReactivate),
                       catalogue.builtinPicture(ImageKey::VelotrixSettingsViewImageReactivate));
    m_rowsTop = title->height();
    addRows(onlineRows(OnlineStage::Identifier, m_token));

    createSoftKeyBar(2);
    addCommand(onlineOffersExit(m_app.document().offlineActivation.enabled, m_reactivation)
                   ? command::exit
                   : command::back,
               0);
    addCommand(command::next, 1);

    m_focusTimer.start(focusDelayMilliseconds);
}

OnlineActivationView::~OnlineActivationView() {
    // The reveal switches watch their fields' events: they go first, so that none looks at a
    // field that is being destroyed.
    for (RevealToggle* reveal : m_reveals) {
        delete reveal;
    }
}

void OnlineActivationView::addRows(const std::vector<OnlineRow>& rows) {
    const ScreenEnvironment& env = environment();
    const std::vector<FormRow> places =
        formRows(env.clientSize.width(), m_rowsTop, env.styles.height(StyleSlot::Label),
                 env.styles.height(StyleSlot::TextField), static_cast<int>(rows.size()));
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const OnlineRow& row = rows[index];
        StaticText* label = addLabelText(*this, env.catalogue.label(row.label).text,
                                         places[index].label, row.labelId);

        const RevealPlaces split = revealPlaces(places[index].field);
        const bool masked = row.revealId != 0;
        InputField* field =
            addInputField(*this, masked ? split.field : places[index].field, row.fieldId, *label);
        field->setLengthLimit(row.maxLength);
        if (row.digitsOnly) {
            field->allowDigitsOnly();
        }
        if (masked) {
            m_reveals.push_back(new RevealToggle(*field, split.reveal, client(), row.revealId));
        }
        m_labels[row.field] = label;
        m_fields[row.field] = field;
    }
}

void OnlineActivationView::handleCommand(int commandId) {
    switch (commandId) {
    case command::next:
        next();
        break;
    case command::back:
        m_focusTimer.stop();
        endScreen(endcode::back);
        break;
    case command::exit:
        m_focusTimer.stop();
        endScreen(endcode::exit);
        break;
    default:
        break;
    }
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
    m_focusTimer.stop();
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
        m_answer = outcome.answer;
        m_timeShift = outcome.timeShift;
        startActivationStage();
        break;
    }
}

void OnlineActivationView::startActivationStage() {
    m_stage = OnlineStage::Activation;
    m_token = activatedToken(m_answer.activationData);
    m_labels[OnlineField::Identifier]->hide();
    m_fields[OnlineField::Identifier]->hide();
    addRows(onlineRows(OnlineStage::Activation, m_token));
    focusField(OnlineField::ActivationPassword);
}

void OnlineActivationView::activate(const QString& identifier) {
    const OnlineEntry entry{fieldText(OnlineField::ActivationPassword),
                            fieldText(OnlineField::LocalPassword), fieldText(OnlineField::UserId)};
    const QString defaultPassword = QString::fromLatin1(build::defaultPassword);
    const CustomCatalog& catalogue = environment().catalogue;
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
    if (result != 0 && !showScreenMessage(resultMessage(result, catalogue, store))) {
        return;
    }
    if (activationEndsScreen(result, !store.settings().needsActivation())) {
        endScreen(endcode::done);
        return;
    }
    focusField(OnlineField::ActivationPassword);
}

bool OnlineActivationView::showScreenMessage(const QString& text) {
    const int code =
        showMessage(environment(),
                    screenMessage(environment().catalogue, TextKey::OnlineActivationViewTextTitle,
                                  ImageKey::VelotrixSettingsViewImageReactivate, text),
                    this);
    return code != endcode::closed;
}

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
