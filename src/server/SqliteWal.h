// Between the SQLite connections of a process and its running WalCheckpointer.
#pragma once

#include <memory>

struct sqlite3;

namespace velotrix::server {

struct WalState;

// When a WalCheckpointer runs for db's file, db leaves its checkpoints to it from now on and
// the state is returned, which must outlive db; otherwise nullptr and db is unchanged.
std::shared_ptr<WalState> joinWalCheckpointer(sqlite3* db);

} // namespace velotrix::server
