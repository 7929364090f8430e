/*
 * Runs the start-up steps one after another from inside the screen's own modal loop. The first
 * paint queues runFlow, which opens a screen through runStep, asks nextStartupStep what follows
 * and repeats until End. The last step and its end code stay in members, from which exitCode() is
 * worked out after exec() has returned.
 */
#include "screens/startup/StartupView.h"

#include "screens/ResultView.h"
#include "screens/customize/CustomizeView.h"
#include "screens/startup/EulaView.h"
#include "screens/startup/StartupMessages.h"
#include "shell/Application.h"

#include <QEvent>
#include <QMetaObject>
#include <utility>

namespace velotrix {

StartupView::StartupView(Application& app, HomeOpener openHome, QWidget* parent)
    : ScreenBase(ScreenId::StartupView, app.screenEnvironment(), parent), m_app(app),
      m_openHome(std::move(openHome)) {
    client()->installEventFilter(this);
}

bool StartupView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client() && event->type() == QEvent::Paint && !m_flowStarted) {
        // Set first, so that a repaint while the flow's screens are open does not start it
        // again. The flow runs once this paint is done, inside this screen's modal loop.
        m_flowStarted = true;
        QMetaObject::invokeMethod(
            this, [this] { runFlow(); }, Qt::QueuedConnection);
    }
    return ScreenBase::eventFilter(watched, event);
}

void StartupView::runFlow() {
    // Read once before the loop, so removing the first-run marker on the way does not change the
    // decisions of this run.
    const StartupFacts facts{m_app.storeLoaded(), m_app.customizationStatus(), m_app.firstRun()};
    for (StartupStep step = firstStartupStep(facts); step != StartupStep::End;) {
        const int code = runStep(step);
        // Recorded before step moves on to End: a home screen that ends with 4 leaves the pair
        // Home and 4, and exitCode() then gives 4.
        m_lastStep = step;
        m_lastEndCode = code;
        if (step == StartupStep::Agreement && agreementAccepted(code))
            m_app.removeFirstRunMarker();
        step = nextStartupStep(step, code, facts);
    }
    endScreen(endcode::exit);
}

int StartupView::runStep(StartupStep step) {
    const ScreenEnvironment& env = m_app.screenEnvironment();
    switch (step) {
    case StartupStep::StorageMessage:
        return showMessage(env, storageFailedMessage(env.catalogue), this);
    case StartupStep::NotValidMessage:
        return showMessage(env, customizationNotValidStartupMessage(env.catalogue), this);
    case StartupStep::Agreement: {
        EulaView view(m_app, this);
        return view.exec();
    }
    case StartupStep::Customize: {
        CustomizeView view(m_app, this);
        return view.exec();
    }
    case StartupStep::Home:
        return m_openHome(m_app, this);
    case StartupStep::End:
        break;
    }
    // Reached only for End, which the loop in runFlow does not pass in.
    return endcode::exit;
}

} // namespace velotrix
