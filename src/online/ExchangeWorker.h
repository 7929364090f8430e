// The worker protocol of the online exchanges: a request never runs on the user-interface
// thread. The owner makes the waiting screen, starts a worker that reports to it, and runs
// the screen modally:
//
//   ResultView waiting(env, content, this);
//   SyncTimeWorker worker(settings, DoneTarget{&waiting, [&waiting](int command) {
//                                                  waiting.handleCommand(command);
//                                              }});
//   const int code = waiting.exec();
//   worker.cancel(); // whatever ended the screen
//   if (code == endcode::done) { use worker.output() }
//
// The worker's thread waits startDelay (so the waiting screen is up first), runs its exchange
// once, then, unless cancelled, delivers command::done to the receiver through a blocking
// queued call on the receiver's thread, after which the thread ends by itself. The owner never
// waits for it. Cancelling (or destroying the worker object) guarantees that the receiver is
// never called again and that late results are never handed out; a cancelled thread may finish
// its exchange in the background, writing only into storage it shares with the worker object.
#pragma once

#include "navigation/Navigation.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

namespace velotrix {

// Where a worker reports Done: the waiting screen, a QObject on the user-interface thread,
// and the function that hands it a command. deliver runs on the receiver's thread, only while
// the receiver exists and the worker has not been cancelled, at most once. Any QObject with a
// method taking the command fits, e.g. a screen's handleCommand(int).
struct DoneTarget {
    QObject* receiver = nullptr;
    std::function<void(int command)> deliver;
};

class ExchangeWorker {
public:
    static constexpr std::chrono::milliseconds startDelay{1000};

    // Starts the thread at once. Construct it on the receiver's thread. exchange runs on the
    // worker's thread and must write only into storage it owns or shares (a shared_ptr);
    // everything it captures is destroyed there. A worker cancelled during the delay skips the
    // exchange.
    ExchangeWorker(std::function<void()> exchange, DoneTarget target,
                   std::chrono::milliseconds delay = startDelay);
    // Cancels; does not wait for the thread.
    ~ExchangeWorker();
    ExchangeWorker(const ExchangeWorker&) = delete;
    ExchangeWorker& operator=(const ExchangeWorker&) = delete;

    // On the receiver's thread, once the waiting screen has ended for whatever reason. Safe
    // to call more than once.
    void cancel();
    bool cancelled() const;
    // Done reached the receiver: the exchange is complete and its results may be read.
    bool doneDelivered() const;
    // The thread has nothing left to do (it may still be leaving). For tests and shutdown.
    bool finished() const;
    // Expires once neither this object nor its thread holds the shared state any more. For
    // tests that outlive the object.
    std::weak_ptr<const void> lifetime() const { return m_shared; }
    // Workers of this process whose object or thread is still there. For tests and an
    // orderly shutdown.
    static int liveCount();

    struct Shared; // between the object and its thread

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace velotrix
