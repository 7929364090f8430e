/*
 * Chooses the database back end by the URL's prefix, and supplies the plain one-by-one runAll that
 * a back end may override, as the PostgreSQL one does with a pipeline.
 */
#include "PostgresConnection.h"
#include "SqliteConnection.h"
#include "server/SqlConnection.h"

namespace velotrix::server {

// "sqlite:/data/t.db" gives "/data/t.db". A bare "sqlite:" has no path and gives nullopt, so
// openConnection refuses it.
std::optional<std::string> sqlitePathOf(const std::string& url) {
    constexpr std::string_view SQLITE = "sqlite:";
    if (url.starts_with(SQLITE) && url.size() > SQLITE.size()) {
        return url.substr(SQLITE.size());
    }
    return std::nullopt;
}

std::unique_ptr<SqlConnection> openConnection(const std::string& url, std::string& error) {
    if (std::optional<std::string> path = sqlitePathOf(url)) {
        return openSqlite(*path, error);
    }
    if (url.starts_with("postgresql://") || url.starts_with("postgres://")) {
        return openPostgres(url, error);
    }
    error = "the database must be sqlite:PATH or postgresql://...";
    return nullptr;
}

std::vector<SqlResult> SqlConnection::runAll(const std::vector<SqlStatement>& statements) {
    std::vector<SqlResult> results;
    results.reserve(statements.size());
    for (const SqlStatement& statement : statements) {
        // A skipped result is itself not ok, so looking at the last one alone carries the skip to
        // the end, and there is still one result per statement.
        if (!results.empty() && !results.back().ok) {
            SqlResult skipped;
            skipped.error = "not run after an earlier statement failed";
            results.push_back(std::move(skipped));
        } else {
            results.push_back(run(statement.sql, statement.params));
        }
    }
    return results;
}

} // namespace velotrix::server
