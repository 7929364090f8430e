#include "server/WalCheckpointer.h"

#include "SqliteWal.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <sqlite3.h>
#include <thread>

namespace velotrix::server {

namespace {

// A restart waits this long at most for the readers of older frames, on a committing
// connection: a reader that holds on (another process's long export) costs one batch this
// much, not every batch the full busy timeout.
constexpr int RESTART_WAIT_MS = 20;
constexpr auto RETRY_AFTER_FAILURE = std::chrono::seconds(1);

} // namespace

struct WalState {
    WalCheckpointer::Limits limits;
    std::string file;      // as SQLite names the database file
    sqlite3* db = nullptr; // the thread's own connection

    std::mutex mutex;
    std::condition_variable wake;
    int frames = 0;          // the log's length after the last commit
    int seen = 0;            // its length when the last checkpoint began
    bool restartDue = false; // the thread has just copied a log past the restart length
    int nextRestart = 0;     // the length at which a commit restarts it anyway
    bool checkpointing = false;
    bool stopping = false;
    std::thread thread;

    std::atomic<int64_t> passive{0};
    std::atomic<int64_t> restarts{0};
    std::atomic<int64_t> failures{0};

    // Frames written since the last checkpoint began; after a restart the log is shorter
    // than it was then, and all of it is new.
    int newFrames() const { return frames >= seen ? frames - seen : frames; }
};

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<WalState>> states;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

// Past this length a commit restarts the log even when the thread has not just copied it
// (it could not keep up, or its checkpoints fail).
int hardRestartFrames(const WalCheckpointer::Limits& limits) {
    return 2 * limits.restartFrames;
}

// Runs on the committing connection's thread.
void restartLog(WalState& state, sqlite3* db, const char* name) {
    sqlite3_busy_timeout(db, RESTART_WAIT_MS);
    int log = 0;
    int copied = 0;
    const int result =
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_RESTART, &log, &copied);
    sqlite3_busy_timeout(db, LOCK_WAIT_MS);
    std::lock_guard lock(state.mutex);
    if (result == SQLITE_OK) {
        ++state.restarts;
        state.seen = 0;
        state.frames = 0; // the next commit writes from the start of the log
        state.restartDue = false;
        state.nextRestart = hardRestartFrames(state.limits);
        return;
    }
    // Busy: the thread's checkpoint or a reader of older frames is still at it. Try again
    // after the thread's next checkpoint rather than on every commit.
    if (result != SQLITE_BUSY) {
        ++state.failures;
    }
    state.restartDue = false;
    state.nextRestart = state.frames + state.limits.passiveFrames;
}

int afterCommit(void* context, sqlite3* db, const char* name, int frames) {
    auto& state = *static_cast<WalState*>(context);

    bool restart = false;
    bool wake = false;
    {
        std::lock_guard lock(state.mutex);
        state.frames = frames;
        // Right after the thread's checkpoint, when little is left to copy; not while it
        // copies, which would find the log busy.
        restart = !state.checkpointing && (state.restartDue || frames >= state.nextRestart);
        wake = !restart && !state.checkpointing && state.newFrames() >= state.limits.passiveFrames;
    }
    if (restart) {
        restartLog(state, db, name);
    } else if (wake) {
        state.wake.notify_one();
    }
    return SQLITE_OK;
}

void checkpointLoop(WalState& state) {
    std::unique_lock lock(state.mutex);
    bool catchUp = false; // a second copy right away, of what came while the first ran
    for (;;) {
        if (!catchUp) {
            state.wake.wait(lock, [&state] {
                return state.stopping || state.newFrames() >= state.limits.passiveFrames;
            });
        }
        if (state.stopping) {
            return;
        }
        state.checkpointing = true;
        state.seen = state.frames;
        lock.unlock();
        const int result = sqlite3_wal_checkpoint_v2(state.db, nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                                     nullptr, nullptr);
        lock.lock();
        state.checkpointing = false;
        const bool longLog = state.seen >= state.limits.restartFrames;
        if (result == SQLITE_OK) {
            ++state.passive;
            // The restart then copies only the last few commits' frames.
            state.restartDue = longLog && catchUp;
            catchUp = longLog && !catchUp;
        } else {
            catchUp = false;
            if (result != SQLITE_BUSY) {
                ++state.failures;
                state.wake.wait_for(lock, RETRY_AFTER_FAILURE, [&state] { return state.stopping; });
            }
        }
    }
}

} // namespace

std::shared_ptr<WalState> joinWalCheckpointer(sqlite3* db) {
    const char* file = sqlite3_db_filename(db, "main");
    if (file == nullptr || *file == '\0') {
        return nullptr;
    }
    Registry& all = registry();
    std::lock_guard lock(all.mutex);
    auto found = all.states.find(file);
    std::shared_ptr<WalState> state =
        found != all.states.end() ? found->second.lock() : std::shared_ptr<WalState>();
    if (state) {
        sqlite3_wal_autocheckpoint(db, 0);
        sqlite3_wal_hook(db, afterCommit, state.get());
    }
    return state;
}

WalCheckpointer::WalCheckpointer(std::shared_ptr<WalState> state) : m_state(std::move(state)) {}

std::unique_ptr<WalCheckpointer> WalCheckpointer::start(const std::string& path,
                                                        std::string& error) {
    return start(path, Limits{}, error);
}

std::unique_ptr<WalCheckpointer> WalCheckpointer::start(const std::string& path, Limits limits,
                                                        std::string& error) {
    auto state = std::make_shared<WalState>();
    state->limits = limits;
    state->nextRestart = hardRestartFrames(limits);
    if (sqlite3_open_v2(path.c_str(), &state->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        error = "cannot open the SQLite database " + path + " for its checkpoints: " +
                (state->db != nullptr ? sqlite3_errmsg(state->db) : "out of memory");
        sqlite3_close_v2(state->db);
        return nullptr;
    }
    sqlite3_busy_timeout(state->db, LOCK_WAIT_MS);
    state->file = sqlite3_db_filename(state->db, "main");
    {
        Registry& all = registry();
        std::lock_guard lock(all.mutex);
        std::weak_ptr<WalState>& entry = all.states[state->file];
        if (!entry.expired()) {
            error = "the SQLite database " + path + " has its checkpointer already";
            sqlite3_close_v2(state->db);
            return nullptr;
        }
        entry = state;
    }
    state->thread = std::thread([&state = *state] { checkpointLoop(state); });
    return std::unique_ptr<WalCheckpointer>(new WalCheckpointer(std::move(state)));
}

WalCheckpointer::~WalCheckpointer() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->wake.notify_one();
    m_state->thread.join();
    sqlite3_close_v2(m_state->db);
    m_state->db = nullptr;
    Registry& all = registry();
    std::lock_guard lock(all.mutex);
    auto found = all.states.find(m_state->file);
    if (found != all.states.end() && found->second.lock() == m_state) {
        all.states.erase(found);
    }
}

int64_t WalCheckpointer::passiveCheckpoints() const {
    return m_state->passive;
}

int64_t WalCheckpointer::restarts() const {
    return m_state->restarts;
}

int64_t WalCheckpointer::failures() const {
    return m_state->failures;
}

} // namespace velotrix::server
