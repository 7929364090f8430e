// A provider's server on 127.0.0.1 for the screen tests: every request gets the answer the test
// set last, and the test may hold answers back until it releases them. Also the small waits
// the tests need while a screen's modal loop runs.
#pragma once

#include "LoopbackServer.h"
#include "shell/ScreenBase.h"

#include <QDialog>
#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

namespace velotrix::test {

class ProviderStub {
public:
    ProviderStub();
    // Releases any held answer first, so that the server can stop.
    ~ProviderStub();
    ProviderStub(const ProviderStub&) = delete;
    ProviderStub& operator=(const ProviderStub&) = delete;

    int port() const { return m_server.port(); }
    void setAnswer(const std::string& body);
    // Requests wait in the server until release().
    void hold();
    void release();

    // The request targets received so far (path and query).
    std::vector<std::string> targets() const;
    // How many answers have left the handler.
    int answered() const;

private:
    ServedAnswer serve();

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    std::string m_body;
    bool m_held = false;
    int m_answered = 0;
    ClearedNetworkEnvironment m_environment;
    LoopbackServer m_server; // last: stopped before the state its handler uses
};

// Runs action on the event loop once screen has ended (after its modal loop has returned).
void afterEnd(QDialog& screen, std::function<void()> action);

// The open screen with the identifier, the topmost first; nullptr when none is open.
ScreenBase* openScreen(ScreenId id);

// Runs the event loop until condition holds, at most limitMilliseconds; whether it held.
bool waitUntil(const std::function<bool()>& condition, int limitMilliseconds = 10000);

} // namespace velotrix::test
