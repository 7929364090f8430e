#include "screens/customize/CustomizeView.h"

#include "screens/FormControls.h"
#include "screens/FormRows.h"
#include "screens/ResultView.h"
#include "screens/customize/CustomizationDownloadView.h"
#include "screens/customize/CustomizeMessages.h"
#include "shell/Application.h"
#include "ui/InputField.h"
#include "ui/TitleBar.h"

namespace velotrix {

namespace {
constexpr int focusDelayMilliseconds = 500;
} // namespace

CustomizeView::CustomizeView(Application& app, QWidget* parent)
    : ScreenBase(ScreenId::CustomizeView, app.screenEnvironment(), parent), m_app(app) {
    m_focusTimer.setSingleShot(true);
    connect(&m_focusTimer, &QTimer::timeout, this, [this] {
        if (m_address != nullptr) {
            m_address->setFocus(Qt::OtherFocusReason);
        }
    });
}

void CustomizeView::layoutScreen() {
    const ScreenEnvironment& env = environment();
    const MessageContent frame = customizeMessage(env.catalogue);
    const TitleBar* title = createTitleBar(frame.title, frame.image, frame.fallbackPicture);

    const std::vector<FormRow> rows =
        formRows(env.clientSize.width(), title->height(), env.styles.height(StyleSlot::Label),
                 env.styles.height(StyleSlot::TextField), 1);
    const StaticText* prompt = addLabelText(*this, QString::fromLatin1(customizePromptText),
                                            rows.front().label, customizecontrol::prompt);
    m_address = addInputField(*this, rows.front().field, customizecontrol::address, *prompt);
    m_address->setLengthLimit(maxAddressLength);
    m_address->setText(m_app.defaultProfileAddress());

    createSoftKeyBar(2);
    addCommand(command::exit, 0);
    addCommand(command::next, 1);

    m_focusTimer.start(focusDelayMilliseconds);
}

void CustomizeView::handleCommand(int commandId) {
    switch (commandId) {
    case command::next:
        next();
        break;
    case command::exit:
        m_focusTimer.stop();
        endScreen(endcode::exit);
        break;
    default:
        break;
    }
}

void CustomizeView::next() {
    m_focusTimer.stop();
    int failed = 0;
    QString resultMessage;
    {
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
    if (failed == 0 && code != endcode::closed) {
        endScreen(endcode::done);
    }
}

} // namespace velotrix
