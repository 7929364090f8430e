/*
 * Checks the life of a worker that waits, runs an exchange on its own thread and then reports Done
 * to a receiver on the thread that created it. Done is a blocking call, so it is taken only while
 * the test's thread processes events, which pumpUntil does. The tests use this to fix the order of
 * events: as long as they do not pump, Done stays pending, and a cancellation or the end of the
 * receiver can be placed before it. A held server does the same for a request that is still out.
 */
#include "online/ExchangeWorker.h"

#include "WorkerTestSupport.h"
#include "online/SyncTimeWorker.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace velotrix {
namespace {

using namespace std::chrono_literals;
using test::pumpUntil;
using test::WaitingScreen;

// What an exchange saw, written on the worker's thread.
struct ExchangeTrace {
    std::atomic<bool> started{false};
    std::atomic<bool> ended{false};
    std::atomic<QThread*> thread{nullptr};
    // Not atomic, so it relies on order: the exchange writes it before it stores started, and a
    // test reads it only after it has seen started as true.
    std::chrono::steady_clock::time_point startedAt;
};

// The returned function holds its own share of the trace, so the worker's thread can still write
// to it after the test has let go of its pointer.
std::function<void()> tracedExchange(const std::shared_ptr<ExchangeTrace>& trace) {
    return [trace] {
        trace->startedAt = std::chrono::steady_clock::now();
        trace->thread = QThread::currentThread();
        trace->started = true;
        trace->ended = true;
    };
}

TEST(ExchangeWorkerTest, DoneReachesTheReceiverOnItsThreadAfterTheDelayAndOneExchange) {
    WaitingScreen screen;
    auto trace = std::make_shared<ExchangeTrace>();
    // Taken before the worker exists, so the measured span cannot come out shorter than the real
    // delay.
    const auto created = std::chrono::steady_clock::now();
    ExchangeWorker worker(tracedExchange(trace), screen.target());
    ASSERT_TRUE(pumpUntil([&] { return worker.finished(); }));

    ASSERT_TRUE(trace->started);
    EXPECT_GE(trace->startedAt - created, ExchangeWorker::startDelay);
    EXPECT_NE(trace->thread.load(), QThread::currentThread())
        << "the exchange ran on the UI thread";
    EXPECT_EQ(screen.commands, std::vector<int>{command::done});
    EXPECT_EQ(screen.commandThreads, std::vector<QThread*>{QThread::currentThread()});
    EXPECT_TRUE(worker.doneDelivered());
}

TEST(ExchangeWorkerTest, TheWorkerWaitsUntilTheReceiverHasTakenDone) {
    WaitingScreen screen;
    auto trace = std::make_shared<ExchangeTrace>();
    ExchangeWorker worker(tracedExchange(trace), screen.target(), 0ms);
    while (!trace->ended) {
        std::this_thread::sleep_for(1ms); // no event processing: Done cannot be taken yet
    }
    // Gives the thread ample time to finish if it did not wait for the receiver. A worker that
    // merely queued Done and went on would be finished by now.
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(worker.finished()) << "Done was not a blocking call";
    EXPECT_TRUE(screen.commands.empty());
    ASSERT_TRUE(pumpUntil([&] { return worker.finished(); }));
    EXPECT_EQ(screen.commands, std::vector<int>{command::done});
}

// Done is already on its way when the waiting screen ends: the screen must still not get it.
TEST(ExchangeWorkerTest, CancellingAfterDoneWasSentStillKeepsItFromTheReceiver) {
    WaitingScreen screen;
    auto trace = std::make_shared<ExchangeTrace>();
    ExchangeWorker worker(tracedExchange(trace), screen.target(), 0ms);
    while (!trace->ended) {
        std::this_thread::sleep_for(1ms);
    }
    std::this_thread::sleep_for(100ms); // the thread is now waiting in its call
    // No event has been processed since the exchange ended, so the pending call cannot have been
    // delivered yet. The cancellation therefore has to take effect at delivery and not only before
    // sending.
    worker.cancel();
    ASSERT_TRUE(pumpUntil([&] { return worker.finished(); }));
    EXPECT_TRUE(screen.commands.empty());
    EXPECT_FALSE(worker.doneDelivered());
}

TEST(ExchangeWorkerTest, CancelledDuringTheDelayItSkipsTheExchange) {
    WaitingScreen screen;
    auto trace = std::make_shared<ExchangeTrace>();
    // Uses the default start delay, unlike the tests with 0ms, so that the cancellation falls into
    // the wait before the exchange.
    ExchangeWorker worker(tracedExchange(trace), screen.target());
    worker.cancel();
    // A second cancellation must be harmless.
    worker.cancel();
    ASSERT_TRUE(pumpUntil([&] { return worker.finished(); }));
    EXPECT_FALSE(trace->started);
    EXPECT_TRUE(screen.commands.empty());
    EXPECT_FALSE(worker.doneDelivered());
}

// The time server holds its answer until the waiting screen has been left with Back.
TEST(ExchangeWorkerTest, CancelledDuringTheExchangeItsLateResultIsDiscarded) {
    test::ClearedNetworkEnvironment environment;
    test::HeldServer held("TIME=1262304000;");
    const TimeSynchronizationSettings settings{{QStringLiteral("http"),
                                                QStringLiteral("127.0.0.1"),
                                                held.server().port(),
                                                QStringLiteral("/time"),
                                                {}},
                                               QStringLiteral("TIME")};
    WaitingScreen screen;
    SyncTimeWorker worker(settings, screen.target(), {}, 0ms);
    // Cancelling before the request has arrived could hit the time before the exchange, which is
    // another case. One arrival at the gate proves that the exchange is under way.
    ASSERT_TRUE(pumpUntil([&] { return held.gate().arrived() == 1; }));
    worker.cancel();
    held.gate().open();
    ASSERT_TRUE(pumpUntil([&] { return worker.finished(); }));
    EXPECT_TRUE(screen.commands.empty());
    // The server did send a usable time, so an empty output shows that the result was dropped and
    // not that the exchange failed.
    EXPECT_EQ(worker.output(), std::nullopt);
}

TEST(ExchangeWorkerTest, AReceiverThatEndedWithoutCancellingIsNotCalled) {
    auto screen = std::make_unique<WaitingScreen>();
    bool called = false;
    // The callback writes to a local of the test and not to the screen. The screen serves only as
    // the receiver whose lifetime decides whether the call may still be made.
    DoneTarget target{screen.get(), [&called](int) { called = true; }};
    auto trace = std::make_shared<ExchangeTrace>();
    ExchangeWorker worker(tracedExchange(trace), target, 0ms);
    // The screen goes before this thread processes any event, so Done cannot have reached it. The
    // exchange still runs, as nobody cancelled it; only the delivery is dropped, and the worker
    // must finish instead of waiting for an answer.
    screen.reset();
    ASSERT_TRUE(pumpUntil([&] { return worker.finished(); }));
    EXPECT_TRUE(trace->started);
    EXPECT_FALSE(called);
    EXPECT_FALSE(worker.doneDelivered());
}

// The owner and the waiting screen are both gone while the request is still out; the late
// worker writes only into what it shares (checked by the sanitizer builds).
TEST(ExchangeWorkerTest, ALateWorkerOutlivesItsOwnerAndItsScreen) {
    test::ClearedNetworkEnvironment environment;
    test::HeldServer held("TIME=1262304000;");
    const TimeSynchronizationSettings settings{{QStringLiteral("http"),
                                                QStringLiteral("127.0.0.1"),
                                                held.server().port(),
                                                QStringLiteral("/time"),
                                                {}},
                                               QStringLiteral("TIME")};
    auto screen = std::make_unique<WaitingScreen>();
    auto worker =
        std::make_unique<SyncTimeWorker>(settings, screen->target(), RequestOptions{}, 0ms);
    // A weak pointer watches the shared state without prolonging it. It expires when the last
    // owner, here the late thread, has let go; a shared pointer held by the test would keep that
    // from happening.
    const std::weak_ptr<const void> lifetime = worker->lifetime();
    ASSERT_TRUE(pumpUntil([&] { return held.gate().arrived() == 1; }));
    // The gate is still closed here, so destroying the owner must not wait for its thread: the
    // answer that would end the exchange is released only two steps later.
    worker.reset();
    screen.reset();
    held.gate().open();
    EXPECT_TRUE(pumpUntil([&] { return lifetime.expired(); }));
}

} // namespace
} // namespace velotrix
