// The customization download in progress: a message screen with a waiting text and Back that
// runs the download's steps on the user-interface thread. Each request, and the check of the
// document, runs on a thread of its own that posts a poll to the screen when it has ended; the
// screen also polls every 100 ms (timer 3002) and gives a request up after 10 s without an
// answer (timer 3000); each step is queued to the screen itself as a step event, so it runs
// from the event loop after the screen painted.
// Ends with 2 when the download ended by itself (failed() and resultMessage() tell how), 1 on
// Back, 5 when closed by the system; on 1 and 5 nothing downloaded is kept.
#pragma once

#include "online/download/CustomizationDownload.h"
#include "screens/MessageContent.h"
#include "screens/customize/ApplicationInstallation.h"
#include "shell/ScreenBase.h"

#include <QString>
#include <QTimer>

namespace velotrix {

class Application;

class CustomizationDownloadView : public ScreenBase {
    Q_OBJECT

public:
    // address: the text typed on the customize screen.
    CustomizationDownloadView(Application& app, QString address, QWidget* parent = nullptr);

    int failed() const { return m_download.failed(); }
    const QString& resultMessage() const { return m_download.resultMessage(); }

    void done(int code) override;

protected:
    void layoutScreen() override;
    void relayoutScreen() override;
    void handleCommand(int commandId) override;
    void customEvent(QEvent* event) override;

private:
    void act(CustomizationDownload::Action action);
    void stopTimers();

    QString m_address;
    MessageContent m_content;
    ApplicationInstallation m_installation;
    CustomizationDownload m_download;
    QTimer m_poll;
    QTimer m_timeout;
};

} // namespace velotrix
