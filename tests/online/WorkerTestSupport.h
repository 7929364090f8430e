// Shared by the worker tests: waiting with the event loop running, a stand-in for the waiting
// message screen, a server whose answer the test holds back, and the phone's clock.
#pragma once

#include "LoopbackServer.h"
#include "online/OnlineMessage.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vtkc/vtkc.h>

namespace velotrix::test {

// Runs the event loop (deferred deletions included) until condition holds or limit passes.
inline bool pumpUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

// Stands in for the message screen while it waits: Done ends it with 2, as the Done key does;
// the user's Back after backAfter ends it with 1.
class WaitingScreen : public QObject {
public:
    DoneTarget target() {
        return DoneTarget{this, [this](int command) { handleCommand(command); }};
    }

    void handleCommand(int command) {
        commands.push_back(command);
        commandThreads.push_back(QThread::currentThread());
        if (command == command::done) {
            m_loop.exit(endcode::done);
        }
    }

    // Modal, as exec() of the screen.
    int exec(std::optional<std::chrono::milliseconds> backAfter = std::nullopt) {
        if (backAfter) {
            QTimer::singleShot(*backAfter, &m_loop, [this] { m_loop.exit(endcode::back); });
        }
        return m_loop.exec();
    }

    std::vector<int> commands;
    std::vector<QThread*> commandThreads;

private:
    QEventLoop m_loop;
};

// The screen's part of an exchange, recording what it was asked to show.
struct RecordingWaiting {
    std::optional<std::chrono::milliseconds> backAfter;
    std::optional<WaitingMessage> shown;
    std::vector<int> commands;

    ShowWaiting show() {
        return [this](const WaitingMessage& message, const std::function<void(DoneTarget)>& start) {
            shown = message;
            WaitingScreen screen;
            start(screen.target());
            const int code = screen.exec(backAfter);
            commands = screen.commands;
            return code;
        };
    }
};

// Holds the server's answers back until released (or until it is destroyed).
class Gate {
public:
    void pass() {
        std::unique_lock lock(m_mutex);
        ++m_arrived;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    int arrived() const {
        std::lock_guard lock(m_mutex);
        return m_arrived;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_arrived = 0;
};

// A server whose handler waits at the gate before answering body.
class HeldServer {
public:
    explicit HeldServer(std::string body)
        : m_gate(std::make_shared<Gate>()),
          m_server([gate = m_gate, body = std::move(body)](const ReceivedRequest&) {
              gate->pass();
              return ServedAnswer{200, body};
          }) {}
    ~HeldServer() { m_gate->open(); } // before the server stops and waits for its handlers

    Gate& gate() { return *m_gate; }
    LoopbackServer& server() { return m_server; }

private:
    std::shared_ptr<Gate> m_gate;
    LoopbackServer m_server;
};

// Sets the phone's UTC clock (the engine's installed clock) while it exists.
class PhoneClock {
public:
    explicit PhoneClock(VTKC_ClockReading reading) {
        s_reading = reading;
        VTKC_SetClock(&PhoneClock::read);
    }
    ~PhoneClock() { VTKC_SetClock(nullptr); }
    PhoneClock(const PhoneClock&) = delete;
    PhoneClock& operator=(const PhoneClock&) = delete;

private:
    static void read(VTKC_ClockReading* now) { *now = s_reading; }
    static inline VTKC_ClockReading s_reading{};
};

} // namespace velotrix::test
