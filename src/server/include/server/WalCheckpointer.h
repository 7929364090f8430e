// Keeps a SQLite database's write-ahead log off the request path of a serving process. Left
// to itself, SQLite copies the log into the database file inside a commit once the log has
// passed a thousand pages, and flushes the file there too: the requests of that batch and all
// queued behind it wait for it. While a WalCheckpointer runs, the connections this process
// opens to its database stop doing that; after each commit they tell the checkpointer how
// long the log is, and its own thread copies the log into the file (a passive checkpoint,
// which lets the writer go on) once enough is new. Under writes that never pause a passive
// checkpoint never catches up with the end of the log, so the log would only grow: once the
// thread has copied a log past a length (twice, the second time what came during the
// first), the next commit makes it start over (a restart checkpoint, which then has only the
// last few commits' frames left to copy), and past twice that length any commit does.
// Commits stay exactly as durable; a checkpoint only moves what is committed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace velotrix::server {

struct WalState;

class WalCheckpointer {
public:
    // Checkpoint sizes in log frames (one frame a page written).
    struct Limits {
        int passiveFrames = 4000;  // new frames that start a passive checkpoint
        int restartFrames = 16000; // a log this long starts over after the thread's checkpoint
    };

    // For the SQLite database file at path (sqlitePathOf the database url); nullptr
    // with error set when it cannot be opened. Connections opened before it do not take part.
    static std::unique_ptr<WalCheckpointer> start(const std::string& path, std::string& error);
    static std::unique_ptr<WalCheckpointer> start(const std::string& path, Limits limits,
                                                  std::string& error);
    // Stops the thread after the checkpoint it is running, if any.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Passive checkpoints run by the thread, restarts run by committing connections, and
    // checkpoints that failed (other than on a busy log), since start.
    int64_t passiveCheckpoints() const;
    int64_t restarts() const;
    int64_t failures() const;

private:
    explicit WalCheckpointer(std::shared_ptr<WalState> state);

    std::shared_ptr<WalState> m_state;
};

} // namespace velotrix::server
