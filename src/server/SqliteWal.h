// Between the SQLite connections of a process and its running WalCheckpointer, and what they
// share.
#pragma once

#include <memory>

struct sqlite3;

namespace velotrix::server {

struct WalState;

// How long a statement waits for another connection's lock before it fails.
constexpr int LOCK_WAIT_MS = 10000;

// When a WalCheckpointer runs for db's file, db leaves its checkpoints to it from now on and
// the state is returned, which must outlive db; otherwise nullptr and db is unchanged.
std::shared_ptr<WalState> joinWalCheckpointer(sqlite3* db);

} // namespace velotrix::server
