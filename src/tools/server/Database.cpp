/*
 * Opens what the commands share and prints the reason itself when that fails, so a caller only has
 * to return EXIT_FAILED.
 */
#include "Database.h"

#include "Output.h"

#include <pwd.h>
#include <unistd.h>

namespace velotrix::tools {

std::optional<OpenedDatabase> openTokenDatabase(const std::string& url) {
    std::string error;
    OpenedDatabase opened;
    opened.database = server::TokenDatabase::open(url, error);
    if (!opened.database) {
        failure(error);
        return std::nullopt;
    }
    // A database that opens but holds no readable token type counts as a failure too, so a
    // returned OpenedDatabase has both parts filled.
    if (opened.database->loadTokenType(opened.type) != server::DbStatus::Ok) {
        failure(opened.database->error());
        return std::nullopt;
    }
    return opened;
}

std::optional<server::MasterKey> loadMasterKey(const std::string& path) {
    std::string error;
    std::optional<server::MasterKey> key = server::MasterKey::load(path, error);
    if (!key) {
        failure(error);
    }
    return key;
}

std::string adminClient() {
    // getpwuid returns null for a user id without an account entry; the number then stands in for
    // the name, as in cli:1000.
    const passwd* user = getpwuid(getuid());
    return std::string("cli:") + (user != nullptr ? user->pw_name : std::to_string(getuid()));
}

} // namespace velotrix::tools
