// One piece of the download's work on a thread of its own, so that the user-interface thread
// never waits for the network or for a check: the owner starts it, asks whether it has
// finished, and only then reads what it wrote. Destroying or joining waits for the work to
// end, so the work must be short or stoppable.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace velotrix {

// Called by a finished piece of work from its own thread: the owner has news for its poll.
// It must be safe to call from any thread and must not touch the owner itself.
using WakeUp = std::function<void()>;

class BackgroundTask {
public:
    BackgroundTask() = default;
    ~BackgroundTask() { join(); }
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    // Runs work on a new thread, then wake (when set). Joins an earlier piece first.
    void start(std::function<void()> work, WakeUp wake);
    // True once the work has returned: everything it wrote may be read from here on.
    bool finished() const { return m_finished.load(std::memory_order_acquire); }
    bool started() const { return m_thread.joinable(); }
    // Waits for the work to end (at once when it has finished).
    void join();

private:
    std::thread m_thread;
    std::atomic<bool> m_finished{false};
};

} // namespace velotrix
