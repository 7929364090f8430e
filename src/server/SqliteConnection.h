// The SQLite back end of SqlConnection: WAL journal, durable commits, a busy timeout.
#pragma once

#include "server/SqlConnection.h"

namespace velotrix::server {

std::unique_ptr<SqlConnection> openSqlite(const std::string& path, std::string& error);

} // namespace velotrix::server
