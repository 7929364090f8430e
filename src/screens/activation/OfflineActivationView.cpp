#include "screens/activation/OfflineActivationView.h"

#include "platform/BuildSettings.h"
#include "screens/FormControls.h"
#include "screens/FormRows.h"
#include "screens/ResultView.h"
#include "screens/ScreenMessages.h"
#include "shell/Application.h"
#include "store/ResultMessage.h"
#include "store/TokenResult.h"
#include "ui/InputField.h"
#include "ui/RevealToggle.h"
#include "ui/TitleBar.h"

namespace velotrix {

namespace {
constexpr int focusDelayMilliseconds = 500;
} // namespace

OfflineActivationView::OfflineActivationView(Application& app, QWidget* parent)
    : ScreenBase(ScreenId::OfflineActivationView, app.screenEnvironment(), parent), m_app(app) {
    m_focusTimer.setSingleShot(true);
    connect(&m_focusTimer, &QTimer::timeout, this, [this] { focusField(m_form.firstFocus()); });
}

OfflineActivationView::~OfflineActivationView() {
    // The reveal switch watches the password field's events: it goes before the field, so
    // that it never looks at a field that is being destroyed.
    delete m_reveal;
}

void OfflineActivationView::layoutScreen() {
    const ScreenEnvironment& env = environment();
    const CustomCatalog& catalogue = env.catalogue;
    m_form = offlineForm(m_app.document().offlineActivation.staticVector,
                         m_app.tokenStore().dynamicVector());

    const TitleBar* title =
        createTitleBar(catalogue.text(TextKey::OfflineActivationViewTextTitle),
                       catalogue.image(ImageKey::VelotrixSettingsViewImageReactivate),
                       catalogue.builtinPicture(ImageKey::VelotrixSettingsViewImageReactivate));

    const std::vector<OfflineRow> rows = m_form.rows();
    const std::vector<FormRow> places =
        formRows(env.clientSize.width(), title->height(), env.styles.height(StyleSlot::Label),
                 env.styles.height(StyleSlot::TextField), static_cast<int>(rows.size()));
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const OfflineRow& row = rows[index];
        const FormRow& place = places[index];

        const StaticText* label =
            addLabelText(*this, catalogue.label(row.label).text, place.label, row.labelId);

        const RevealPlaces split = revealPlaces(place.field);
        InputField* field =
            addInputField(*this, row.masked ? split.field : place.field, row.fieldId, *label);
        field->setLengthLimit(row.maxLength);
        if (row.digitsOnly) {
            field->allowDigitsOnly();
        }
        if (row.masked) {
            m_reveal =
                new RevealToggle(*field, split.reveal, client(), offlinecontrol::passwordReveal);
        }
        m_fields[row.field] = field;
    }

    createSoftKeyBar(2);
    addCommand(offlineOffersExit(m_app.document().onlineActivation.enabled, m_reactivation)
                   ? command::exit
                   : command::back,
               0);
    addCommand(command::next, 1);

    m_focusTimer.start(focusDelayMilliseconds);
}

void OfflineActivationView::handleCommand(int commandId) {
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

void OfflineActivationView::next() {
    OfflineEntry entry;
    entry.serial = fieldText(OfflineField::Serial);
    entry.code1 = fieldText(OfflineField::Code1);
    entry.code2 = fieldText(OfflineField::Code2);
    entry.password = fieldText(OfflineField::Password);
    entry.userId = fieldText(OfflineField::UserId);

    const CustomCatalog& catalogue = environment().catalogue;
    if (const auto failure = firstFailedCheck(m_form, entry)) {
        if (showScreenMessage(failureMessage(catalogue, *failure, m_form))) {
            focusField(failure->field);
        }
        return;
    }

    TokenStore& store = m_app.tokenStore();
    const OfflineActivationInput input =
        offlineActivationInput(m_form, entry, m_app.document().offlineActivation.staticVector,
                               store.dynamicVector(), QString::fromLatin1(build::defaultPassword));
    const int result = m_app.tokenOperations().activateOffline(
        input.staticVector, input.serial, input.code1, input.code2, input.password);
    if (result != 0) {
        if (showScreenMessage(resultMessage(result, catalogue, store))) {
            focusField(OfflineField::Code1);
        }
        return;
    }

    if (const auto userId = userIdToStore(store.settings(), m_form, entry.userId)) {
        store.setUserId(*userId);
        // The token is activated whatever happens here; a user id that did not reach the disk
        // is reported before the screen reports the activation.
        if (!store.save() &&
            !showScreenMessage(resultMessage(storageFailedResult, catalogue, store))) {
            return;
        }
    }
    endScreen(endcode::done);
}

bool OfflineActivationView::showScreenMessage(const QString& text) {
    const int code =
        showMessage(environment(),
                    screenMessage(environment().catalogue, TextKey::OfflineActivationViewTextTitle,
                                  ImageKey::VelotrixSettingsViewImageReactivate, text),
                    this);
    return code != endcode::closed;
}

void OfflineActivationView::focusField(OfflineField field) {
    const auto found = m_fields.find(field);
    if (found != m_fields.end()) {
        found->second->setFocus(Qt::OtherFocusReason);
    }
}

QString OfflineActivationView::fieldText(OfflineField field) const {
    const auto found = m_fields.find(field);
    return found == m_fields.end() ? QString() : found->second->text();
}

} // namespace velotrix
