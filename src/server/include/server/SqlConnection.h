// One connection to the token database, over the back end's C library: statements with bound
// parameters only, values travelling as text (both back ends convert them to the column's
// type), and the transaction verbs.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velotrix::server {

using SqlValue = std::optional<std::string>; // nullopt is SQL NULL
using SqlRow = std::vector<SqlValue>;

enum class Dialect { Sqlite, Postgres };

struct SqlResult {
    bool ok = false;
    bool uniqueViolation = false; // the statement broke a primary key or unique constraint
    std::string error;
    std::vector<SqlRow> rows;
    long long affected = 0; // rows changed by an INSERT, UPDATE or DELETE
};

struct SqlStatement {
    std::string sql;
    std::vector<SqlValue> params;
};

class SqlConnection {
public:
    virtual ~SqlConnection() = default;
    virtual Dialect dialect() const = 0;
    // One statement; '?' marks each parameter in order (never inside a literal).
    virtual SqlResult run(std::string_view sql, const std::vector<SqlValue>& params = {}) = 0;
    // The statements in this order, a result each; after a statement fails the rest are not
    // run and fail too. PostgreSQL sends them all at once and answers them all at once (one
    // round trip); SQLite runs them one by one.
    virtual std::vector<SqlResult> runAll(const std::vector<SqlStatement>& statements);
    // A transaction that takes the write lock at once, so that two writers never deadlock
    // on an upgrade.
    virtual bool begin(std::string& error) = 0;
    virtual bool commit(std::string& error) = 0;
    virtual void rollback() = 0;
};

// Opens the database named by url: "sqlite:PATH" (the file is created when missing) or
// "postgresql://..." / "postgres://..." (libpq's connection URI). nullptr with error set when
// the url names neither or the connection fails.
std::unique_ptr<SqlConnection> openConnection(const std::string& url, std::string& error);

// The SQLite file a url names ("sqlite:PATH"); nullopt for any other url.
std::optional<std::string> sqlitePathOf(const std::string& url);

// Calls SqlConnection::rollback when it goes out of scope without commit.
class Transaction {
public:
    explicit Transaction(SqlConnection& connection) : m_connection(connection) {}
    ~Transaction() {
        if (m_open) {
            m_connection.rollback();
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool begin(std::string& error) { return m_open = m_connection.begin(error); }
    bool commit(std::string& error) {
        m_open = false;
        return m_connection.commit(error);
    }

private:
    SqlConnection& m_connection;
    bool m_open = false;
};

} // namespace velotrix::server
