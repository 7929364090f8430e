#include "PostgresConnection.h"

#include <libpq-fe.h>
#include <map>

namespace velotrix::server {

namespace {

constexpr const char* UNIQUE_VIOLATION = "23505";

struct ResultCloser {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultCloser>;

// '?' placeholders become $1, $2, ...
std::string numberedPlaceholders(std::string_view sql) {
    std::string out;
    int next = 1;
    for (char c : sql) {
        if (c == '?') {
            out += '$';
            out += std::to_string(next++);
        } else {
            out += c;
        }
    }
    return out;
}

std::string trimmed(const char* message) {
    std::string text = message != nullptr ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

class PostgresConnection final : public SqlConnection {
public:
    explicit PostgresConnection(PGconn* connection) : m_connection(connection) {}
    ~PostgresConnection() override { PQfinish(m_connection); }
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    Dialect dialect() const override { return Dialect::Postgres; }

    SqlResult run(std::string_view sql, const std::vector<SqlValue>& params) override {
        SqlResult out;
        std::vector<const char*> values;
        values.reserve(params.size());
        for (const SqlValue& value : params) {
            values.push_back(value ? value->c_str() : nullptr);
        }
        Result result = execute(sql, values);
        ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            out.error =
                trimmed(result ? PQresultErrorMessage(result.get()) : PQerrorMessage(m_connection));
            const char* state =
                result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
            out.uniqueViolation = state != nullptr && std::string_view(state) == UNIQUE_VIOLATION;
            return out;
        }
        const int rows = PQntuples(result.get());
        const int columns = PQnfields(result.get());
        for (int r = 0; r < rows; ++r) {
            SqlRow row;
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(result.get(), r, c)) {
                    row.emplace_back(std::nullopt);
                } else {
                    row.emplace_back(
                        std::string(PQgetvalue(result.get(), r, c),
                                    static_cast<size_t>(PQgetlength(result.get(), r, c))));
                }
            }
            out.rows.push_back(std::move(row));
        }
        const char* affected = PQcmdTuples(result.get());
        out.affected = affected != nullptr && *affected != '\0' ? std::stoll(affected) : 0;
        out.ok = true;
        return out;
    }

    bool begin(std::string& error) override { return simple("BEGIN", error); }
    bool commit(std::string& error) override {
        if (simple("COMMIT", error)) {
            return true;
        }
        rollback();
        return false;
    }
    void rollback() override {
        if (PQtransactionStatus(m_connection) != PQTRANS_IDLE) {
            std::string ignored;
            simple("ROLLBACK", ignored);
        }
    }

private:
    // Each statement text is parsed and planned once per connection, then only executed:
    // the verification path runs the same few statements over and over.
    Result execute(std::string_view sql, const std::vector<const char*>& values) {
        const int count = static_cast<int>(values.size());
        auto found = m_prepared.find(sql);
        if (found == m_prepared.end() && m_prepared.size() < MAX_PREPARED) {
            std::string name = "s" + std::to_string(m_prepared.size());
            Result prepared(PQprepare(m_connection, name.c_str(), numberedPlaceholders(sql).c_str(),
                                      count, nullptr));
            if (prepared == nullptr || PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
                return prepared;
            }
            found = m_prepared.emplace(std::string(sql), std::move(name)).first;
        }
        if (found == m_prepared.end()) {
            return Result(PQexecParams(m_connection, numberedPlaceholders(sql).c_str(), count,
                                       nullptr, values.data(), nullptr, nullptr, 0));
        }
        return Result(PQexecPrepared(m_connection, found->second.c_str(), count, values.data(),
                                     nullptr, nullptr, 0));
    }

    bool simple(const char* sql, std::string& error) {
        SqlResult result = run(sql, {});
        if (!result.ok) {
            error = result.error;
        }
        return result.ok;
    }

    static constexpr size_t MAX_PREPARED = 128;

    PGconn* m_connection;
    std::map<std::string, std::string, std::less<>> m_prepared; // statement text -> name
};

} // namespace

std::unique_ptr<SqlConnection> openPostgres(const std::string& conninfo, std::string& error) {
    PGconn* connection = PQconnectdb(conninfo.c_str());
    if (connection == nullptr || PQstatus(connection) != CONNECTION_OK) {
        error = "cannot connect to PostgreSQL: " +
                trimmed(connection != nullptr ? PQerrorMessage(connection) : "out of memory");
        PQfinish(connection);
        return nullptr;
    }
    auto opened = std::make_unique<PostgresConnection>(connection);
    // Notices (for example "relation already exists, skipping") are not for the user.
    PQsetNoticeProcessor(
        connection, [](void*, const char*) {}, nullptr);
    return opened;
}

} // namespace velotrix::server
