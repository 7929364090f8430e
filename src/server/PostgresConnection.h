// The PostgreSQL back end of SqlConnection over libpq.
#pragma once

#include "server/SqlConnection.h"

namespace velotrix::server {

// conninfo: a libpq connection URI or key=value string.
std::unique_ptr<SqlConnection> openPostgres(const std::string& conninfo, std::string& error);

} // namespace velotrix::server
