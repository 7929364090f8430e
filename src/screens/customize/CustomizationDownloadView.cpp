#include "screens/customize/CustomizationDownloadView.h"

#include "screens/ResultView.h"
#include "screens/customize/CustomizeMessages.h"
#include "screens/customize/StepEvent.h"
#include "shell/Application.h"

#include <utility>

namespace velotrix {

namespace {

constexpr int pollMilliseconds = 100;
constexpr int timeoutMilliseconds = 10000;

DownloadOptions optionsOf(const Application& app) {
    DownloadOptions options;
    options.connectionFailureText = app.catalogue().text(TextKey::ServerConnectionViewTextError);
    return options;
}

} // namespace

CustomizationDownloadView::CustomizationDownloadView(Application& app, QString address,
                                                     QWidget* parent)
    : ScreenBase(ScreenId::CustomizationDownloadView, app.screenEnvironment(), parent),
      m_address(std::move(address)), m_content(downloadWaitingMessage(app.catalogue())),
      m_installation(app), m_download(app.applicationDirectory(), m_installation, optionsOf(app)) {
    m_poll.setInterval(pollMilliseconds);
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(timeoutMilliseconds);
    connect(&m_poll, &QTimer::timeout, this, [this] { act(m_download.poll()); });
    // The download's threads only post a poll to this screen; the next step then starts as
    // soon as the previous one has its answer instead of at the next tick.
    m_download.setWakeUp([this] {
        QMetaObject::invokeMethod(
            this, [this] { act(m_download.poll()); }, Qt::QueuedConnection);
    });
    connect(&m_timeout, &QTimer::timeout, this, [this] { act(m_download.timeOut()); });
}

void CustomizationDownloadView::layoutScreen() {
    layoutMessageRows(*this, m_content);
    setSoftKeys(command::back);

    // The first request goes out from the modal loop, once the wait is on screen.
    QTimer::singleShot(0, this, [this] { act(m_download.start(m_address)); });
}

void CustomizationDownloadView::relayoutScreen() {
    placeMessageRows(*this, m_content);
}

void CustomizationDownloadView::handleCommand(int commandId) {
    if (commandId != command::back || m_download.finished()) {
        return;
    }
    stopTimers();
    m_download.back();
    endScreen(endcode::back);
}

void CustomizationDownloadView::customEvent(QEvent* event) {
    if (event->type() != downloadStepEventType) {
        ScreenBase::customEvent(event);
        return;
    }
    const auto* step = static_cast<const DownloadStepEvent*>(event);
    act(m_download.runStep(step->step(), step->index()));
}

void CustomizationDownloadView::act(CustomizationDownload::Action action) {
    using Kind = CustomizationDownload::Action::Kind;
    switch (action.kind) {
    case Kind::None:
        break;
    case Kind::RequestSent:
        m_poll.start();
        m_timeout.start();
        break;
    case Kind::Checking:
        m_poll.start();
        m_timeout.stop();
        break;
    case Kind::PostStep:
        stopTimers();
        postDownloadStep(*this, action.step, action.index);
        break;
    case Kind::Finished:
        stopTimers();
        endScreen(endcode::done);
        break;
    }
}

void CustomizationDownloadView::stopTimers() {
    m_poll.stop();
    m_timeout.stop();
}

void CustomizationDownloadView::done(int code) {
    // However the screen ends (a close request included), nothing of it runs afterwards and
    // an unfinished download leaves nothing behind.
    stopTimers();
    if (!m_download.finished()) {
        m_download.back();
    }
    ScreenBase::done(code);
}

} // namespace velotrix
