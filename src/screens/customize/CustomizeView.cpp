/*
 * Asks for an address, runs the download as a nested screen and then shows its outcome. The input
 * screen ends as done after a successful download; otherwise it stays open for another try.
 */
#include "screens/customize/CustomizeView.h"

#include "screens/ResultView.h"
#include "screens/customize/CustomizationDownloadView.h"
#include "screens/customize/CustomizeMessages.h"
#include "shell/Application.h"
#include "ui/InputField.h"
#include "ui/TitleBar.h"

namespace velotrix {

CustomizeView::CustomizeView(Application& app, QWidget* parent)
    : InputScreen(ScreenId::CustomizeView, app.screenEnvironment(), {.exit = endcode::exit},
                  parent),
      m_app(app) {}

void CustomizeView::layoutInputs() {
    const MessageContent frame = customizeMessage(environment().catalogue);
    const TitleBar* title = createTitleBar(frame.title, frame.image, frame.fallbackPicture);
    m_address = addInputRows(*title)
                    .add({.label = QString::fromLatin1(customizePromptText),
                          .labelId = customizecontrol::prompt,
                          .fieldId = customizecontrol::address,
                          .maxLength = maxAddressLength})
                    .field;
    // The field starts with the application's default address, which the user can edit or replace.
    m_address->setText(m_app.defaultProfileAddress());

    setSoftKeys(command::exit, command::next);
}

QWidget* CustomizeView::firstField() const {
    return m_address;
}

void CustomizeView::next() {
    int failed = 0;
    QString resultMessage;
    {
        // The inner scope destroys the download screen before the outcome message opens, so the
        // message does not lie over a finished download. The results are copied out first, because
        // resultMessage() returns a reference into that screen's download.
        CustomizationDownloadView download(m_app, m_address->text(), this);
        const int code = download.exec();
        if (code != endcode::done) {
            return; // Back: the user may edit the address; closed: the close chain ends us too
        }
        failed = download.failed();
        resultMessage = download.resultMessage();
    }
    // A successful download has replaced the catalogue: the message is in the new branding.
    const int code =
        showMessage(environment(),
                    downloadOutcomeMessage(environment().catalogue, failed, resultMessage), this);
    // Both conditions count: after a failed download this screen stays, even when its message was
    // ended normally, and the field keeps the typed address.
    if (noteNestedEnd(code) && failed == 0) {
        finish(endcode::done);
    }
}

} // namespace velotrix
