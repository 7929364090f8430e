/*
 * Runs a loopback server whose handler answers status 200 with the current body and blocks while
 * the hold flag is set. Body, flag and count share one mutex, since the handler may run beside the
 * test's thread. The free functions act on the screens instead: they find an open one, wait with
 * the event loop running, or defer work until a screen has ended.
 */
#include "ProviderStub.h"

#include <QTest>
#include <QTimer>

namespace velotrix::test {

ProviderStub::ProviderStub() : m_server([this](const ReceivedRequest&) { return serve(); }) {}

ProviderStub::~ProviderStub() {
    release();
}

void ProviderStub::setAnswer(const std::string& body) {
    std::lock_guard lock(m_mutex);
    m_body = body;
}

void ProviderStub::hold() {
    std::lock_guard lock(m_mutex);
    m_held = true;
}

void ProviderStub::release() {
    {
        std::lock_guard lock(m_mutex);
        m_held = false;
    }
    m_released.notify_all();
}

std::vector<std::string> ProviderStub::targets() const {
    std::vector<std::string> targets;
    for (const ReceivedRequest& request : m_server.requests()) {
        targets.push_back(request.target);
    }
    return targets;
}

int ProviderStub::answered() const {
    std::lock_guard lock(m_mutex);
    return m_answered;
}

ServedAnswer ProviderStub::serve() {
    std::unique_lock lock(m_mutex);
    // The wait gives up the mutex, so setAnswer() still works during a hold, and a held request
    // gets the body current at its release.
    m_released.wait(lock, [this] { return !m_held; });
    ++m_answered;
    return {200, m_body};
}

void afterEnd(QDialog& screen, std::function<void()> action) {
    // The signal comes while exec() is still returning, hence the zero timer; qApp as context
    // keeps the action independent of the screen's lifetime.
    QObject::connect(&screen, &QDialog::finished, qApp,
                     [action = std::move(action)](int) { QTimer::singleShot(0, qApp, action); });
}

ScreenBase* openScreen(ScreenId id) {
    const auto& open = ScreenBase::openScreens();
    for (auto screen = open.rbegin(); screen != open.rend(); ++screen) {
        if ((*screen)->screenId() == id) {
            return *screen;
        }
    }
    return nullptr;
}

bool waitUntil(const std::function<bool()>& condition, int limitMilliseconds) {
    return QTest::qWaitFor(condition, limitMilliseconds);
}

} // namespace velotrix::test
