// The token database's schema: numbered migrations, each applied once and recorded in the
// table schema_migrations of the database itself.
#pragma once

#include "server/SqlConnection.h"

#include <string>

namespace velotrix::server {

// The version the code of this build reads and writes.
int latestSchemaVersion();

// Applies every migration the database lacks, each in its own transaction; processes that
// migrate the same database at once wait for each other. False with error set on failure
// (the migration that failed is rolled back, earlier ones stay).
bool migrateSchema(SqlConnection& connection, std::string& error);

// The highest recorded version; 0 for an empty database; -1 with error set on failure.
int schemaVersion(SqlConnection& connection, std::string& error);

} // namespace velotrix::server
