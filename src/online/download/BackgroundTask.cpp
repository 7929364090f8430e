/*
 * Runs the work on its own thread, then raises the finished flag before waking the owner, so a
 * poll prompted by the wake already sees the result.
 */
#include "online/download/BackgroundTask.h"

#include <utility>

namespace velotrix {

void BackgroundTask::start(std::function<void()> work, WakeUp wake) {
    join();
    m_finished.store(false, std::memory_order_relaxed);
    m_thread = std::thread([this, work = std::move(work), wake = std::move(wake)] {
        work();
        m_finished.store(true, std::memory_order_release);
        if (wake) {
            wake();
        }
    });
}

void BackgroundTask::join() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

} // namespace velotrix
