// What every command needs: the database named by --db, the master key named by
// --master-key, and the token type recorded by init.
#pragma once

#include "server/MasterKey.h"
#include "server/Records.h"
#include "server/TokenDatabase.h"

#include <memory>
#include <optional>
#include <string>

namespace velotrix::tools {

struct OpenedDatabase {
    std::unique_ptr<server::TokenDatabase> database;
    server::TokenType type;
};

// The database with its token type; nullopt after printing the reason.
std::optional<OpenedDatabase> openTokenDatabase(const std::string& url);
// The master key; nullopt after printing the reason.
std::optional<server::MasterKey> loadMasterKey(const std::string& path);

// Who ran an administrative command, for the audit log.
std::string adminClient();

} // namespace velotrix::tools
