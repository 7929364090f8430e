/*
 * Connects the offline activation rules to input fields, the token store and the activation
 * itself. Layout computes the form once and records a field for each shown row; Next reads those
 * fields, checks them, activates, stores the user id and ends the screen. Each failure is shown as
 * a nested message, and its result decides whether this screen may go on.
 */
#include "screens/activation/OfflineActivationView.h"

#include "platform/BuildSettings.h"
#include "screens/ResultView.h"
#include "screens/ScreenMessages.h"
#include "shell/Application.h"
#include "store/ResultMessage.h"
#include "store/TokenResult.h"
#include "ui/InputField.h"
#include "ui/TitleBar.h"

namespace velotrix {

OfflineActivationView::OfflineActivationView(Application& app, QWidget* parent)
    : InputScreen(ScreenId::OfflineActivationView, app.screenEnvironment(),
                  {.back = endcode::back, .exit = endcode::exit}, parent),
      m_app(app) {}

void OfflineActivationView::layoutInputs() {
    const CustomCatalog& catalogue = environment().catalogue;
    // Kept for next(), so the checks apply to the rows that were laid out and not to a form
    // computed anew from the store.
    m_form = offlineForm(m_app.document().offlineActivation.staticVector,
                         m_app.tokenStore().dynamicVector());

    const TitleBar* title =
        createTitleBar(catalogue.text(TextKey::OfflineActivationViewTextTitle),
                       catalogue.image(ImageKey::VelotrixSettingsViewImageReactivate),
                       catalogue.builtinPicture(ImageKey::VelotrixSettingsViewImageReactivate));
    InputRows& inputs = addInputRows(*title);
    for (const OfflineRow& row : m_form.rows()) {
        // Hidden rows get no entry in the map, and each lookup below has to allow for that.
        m_fields[row.field] =
            inputs
                .add({.label = catalogue.label(row.label).text,
                      .labelId = row.labelId,
                      .fieldId = row.fieldId,
                      .maxLength = row.maxLength,
                      .digitsOnly = row.digitsOnly,
                      .revealId = row.masked ? offlinecontrol::passwordReveal : 0})
                .field;
    }

    setSoftKeys(offlineOffersExit(m_app.document().onlineActivation.enabled, m_reactivation)
                    ? command::exit
                    : command::back,
                command::next);
}

QWidget* OfflineActivationView::firstField() const {
    const auto found = m_fields.find(m_form.firstFocus());
    return found == m_fields.end() ? nullptr : found->second;
}

void OfflineActivationView::next() {
    OfflineEntry entry;
    entry.serial = fieldText(OfflineField::Serial);
    entry.code1 = fieldText(OfflineField::Code1);
    entry.code2 = fieldText(OfflineField::Code2);
    entry.password = fieldText(OfflineField::Password);
    entry.userId = fieldText(OfflineField::UserId);

    const CustomCatalog& catalogue = environment().catalogue;
    // Nothing has been activated or stored at this point, so the user can correct the field and
    // press Next again.
    if (const auto failure = firstFailedCheck(m_form, entry)) {
        // On false the method leaves without touching the focus.
        if (showScreenMessage(failureMessage(catalogue, *failure, m_form))) {
            focusField(failure->field);
        }
        return;
    }

    TokenStore& store = m_app.tokenStore();
    // The input holds its own strings, taken from the store before the activation runs.
    const OfflineActivationInput input =
        offlineActivationInput(m_form, entry, m_app.document().offlineActivation.staticVector,
                               store.dynamicVector(), QString::fromLatin1(build::defaultPassword));
    const int result = m_app.tokenOperations().activateOffline(
        input.staticVector, input.serial, input.code1, input.code2, input.password);
    if (result != 0) {
        if (showScreenMessage(resultMessage(result, catalogue, store))) {
            // The result code names no field, so the focus goes to the first code field, which is
            // present in both layouts.
            focusField(OfflineField::Code1);
        }
        return;
    }

    // The settings are read after the activation, because they must describe the token as now
    // stored; the form still describes the screen before it.
    if (const auto userId = userIdToStore(store.settings(), m_form, entry.userId)) {
        // The user id has to be set before save(), which is what writes it out. If saving fails,
        // the screen still finishes as done, unless the message returns false.
        store.setUserId(*userId);
        // The token is activated whatever happens here; a user id that did not reach the disk
        // is reported before the screen reports the activation.
        if (!store.save() &&
            !showScreenMessage(resultMessage(storageFailedResult, catalogue, store))) {
            return;
        }
    }
    finish(endcode::done);
}

// The message runs modally over this screen, and its end code goes through noteNestedEnd. Callers
// must stop when the result is false.
bool OfflineActivationView::showScreenMessage(const QString& text) {
    return noteNestedEnd(
        showMessage(environment(),
                    screenMessage(environment().catalogue, TextKey::OfflineActivationViewTextTitle,
                                  ImageKey::VelotrixSettingsViewImageReactivate, text),
                    this));
}

void OfflineActivationView::focusField(OfflineField field) {
    const auto found = m_fields.find(field);
    if (found != m_fields.end()) {
        found->second->setFocus(Qt::OtherFocusReason);
    }
}

// A hidden row reads as empty text. That raises no failure, because the checks skip the rows the
// form leaves out.
QString OfflineActivationView::fieldText(OfflineField field) const {
    const auto found = m_fields.find(field);
    return found == m_fields.end() ? QString() : found->second->text();
}

} // namespace velotrix
