/*
 * Runs SqlConnection statements on PostgreSQL through libpq, with every value passed as text. A
 * single statement goes from run through execute, which prepares its text on first use, and
 * resultOf turns the answer into an SqlResult. runAll uses the same prepared statements but sends
 * them together in pipeline mode, then reads the answers in the order sent. Both work on one libpq
 * handle and one table of prepared names, so a connection serves one thread at a time.
 */
#include "PostgresConnection.h"

#include <libpq-fe.h>
#include <map>

namespace velotrix::server {

namespace {

// The SQLSTATE of a broken unique or primary key constraint. resultOf turns it into
// uniqueViolation, so that callers can tell a duplicate from other failures.
constexpr const char* UNIQUE_VIOLATION = "23505";

struct ResultCloser {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultCloser>;

// '?' placeholders become $1, $2, ...
std::string numberedPlaceholders(std::string_view sql) {
    // "a = ? AND b = ?" becomes "a = $1 AND b = $2". Quotes are not looked at, so a statement text
    // may use '?' for parameters only.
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

// libpq ends its messages with a newline, which is cut here because the text is also joined into
// longer messages. Null gives an empty string.
std::string trimmed(const char* message) {
    std::string text = message != nullptr ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

class PostgresConnection final : public SqlConnection {
public:
    // Takes over the handle, which the destructor closes. Copying is deleted because two owners
    // would close it twice.
    explicit PostgresConnection(PGconn* connection) : m_connection(connection) {}
    ~PostgresConnection() override { PQfinish(m_connection); }
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    Dialect dialect() const override { return Dialect::Postgres; }

    SqlResult run(std::string_view sql, const std::vector<SqlValue>& params) override {
        std::vector<const char*> values = valuesOf(params);
        Result result = execute(sql, values);
        return resultOf(result.get());
    }

    // One pipeline: every statement and a sync point leave in one write, and the answers
    // are read after it.
    std::vector<SqlResult> runAll(const std::vector<SqlStatement>& statements) override {
        // These pointers into m_prepared stay good while later texts are added, since map nodes do
        // not move and nothing is erased.
        std::vector<const std::string*> names;
        for (const SqlStatement& statement : statements) {
            // Prepared beforehand: preparing waits for its answer, which a pipeline cannot.
            names.push_back(preparedName(statement.sql, statement.params.size()));
        }
        std::vector<SqlResult> results(statements.size());
        if (PQenterPipelineMode(m_connection) != 1) {
            return failAll(results, 0);
        }
        for (size_t i = 0; i < statements.size(); ++i) {
            std::vector<const char*> values = valuesOf(statements[i].params);
            const int count = static_cast<int>(values.size());
            // A statement without a prepared name is sent with its text instead. If preparing it
            // failed, the error then comes back in its own place among the answers.
            const int sent =
                names[i] != nullptr
                    ? PQsendQueryPrepared(m_connection, names[i]->c_str(), count, values.data(),
                                          nullptr, nullptr, 0)
                    : PQsendQueryParams(m_connection,
                                        numberedPlaceholders(statements[i].sql).c_str(), count,
                                        nullptr, values.data(), nullptr, nullptr, 0);
            if (sent != 1) {
                return failAll(results, 0);
            }
        }
        if (PQpipelineSync(m_connection) != 1) {
            return failAll(results, 0);
        }
        // Answers arrive in the order sent, so answer i belongs to statement i. After a failed
        // statement the server skips the rest up to the sync point, and those come back as
        // PGRES_PIPELINE_ABORTED.
        for (size_t i = 0; i < statements.size(); ++i) {
            Result result(PQgetResult(m_connection));
            if (!result) {
                return failAll(results, i);
            }
            results[i] = resultOf(result.get());
            while (PGresult* end = PQgetResult(m_connection)) { // the statement's final null
                PQclear(end);
            }
        }
        // The sync point has a result of its own. It must be read before pipeline mode can be
        // left, and run needs that mode off for its blocking calls.
        Result sync(PQgetResult(m_connection));
        if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC ||
            PQexitPipelineMode(m_connection) != 1) {
            return failAll(results, 0);
        }
        return results;
    }

    bool begin(std::string& error) override { return simple("BEGIN", error); }
    bool commit(std::string& error) override {
        if (simple("COMMIT", error)) {
            return true;
        }
        // The transaction may still be open after a failed COMMIT, and a later begin needs it
        // closed.
        rollback();
        return false;
    }
    void rollback() override {
        // Outside a transaction there is nothing to undo. rollback has no way to report an error,
        // so the message of a failing ROLLBACK is dropped.
        if (PQtransactionStatus(m_connection) != PQTRANS_IDLE) {
            std::string ignored;
            simple("ROLLBACK", ignored);
        }
    }

private:
    // An empty SqlValue becomes a null pointer, which libpq sends as SQL NULL, while an empty
    // string stays an empty string. The pointers refer into params, which must outlive their use.
    static std::vector<const char*> valuesOf(const std::vector<SqlValue>& params) {
        std::vector<const char*> values;
        values.reserve(params.size());
        for (const SqlValue& value : params) {
            values.push_back(value ? value->c_str() : nullptr);
        }
        return values;
    }

    SqlResult resultOf(PGresult* result) const {
        SqlResult out;
        // No result at all counts as a fatal error, and the message is then taken from the
        // connection, as there is no result to ask.
        ExecStatusType status = result != nullptr ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            out.error = trimmed(status == PGRES_PIPELINE_ABORTED
                                    ? "not run after an earlier statement failed"
                                : result != nullptr ? PQresultErrorMessage(result)
                                                    : PQerrorMessage(m_connection));
            const char* state =
                result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
            out.uniqueViolation = state != nullptr && std::string_view(state) == UNIQUE_VIOLATION;
            return out;
        }
        const int rows = PQntuples(result);
        const int columns = PQnfields(result);
        for (int r = 0; r < rows; ++r) {
            SqlRow row;
            for (int c = 0; c < columns; ++c) {
                // PQgetvalue gives an empty string for NULL as well, so this test is what keeps
                // the two apart.
                if (PQgetisnull(result, r, c)) {
                    row.emplace_back(std::nullopt);
                } else {
                    row.emplace_back(std::string(PQgetvalue(result, r, c),
                                                 static_cast<size_t>(PQgetlength(result, r, c))));
                }
            }
            out.rows.push_back(std::move(row));
        }
        const char* affected = PQcmdTuples(result);
        // The count comes as text: "1" after an UPDATE of one row, and an empty string for
        // commands such as BEGIN, which becomes 0.
        out.affected = affected != nullptr && *affected != '\0' ? std::stoll(affected) : 0;
        out.ok = true;
        return out;
    }

    // Every result from first on failed with the connection's error; the pipeline is left
    // as it is (a failed connection is not used again).
    std::vector<SqlResult> failAll(std::vector<SqlResult>& results, size_t first) const {
        // Results before first were already read and keep what they hold. With first at 0 the
        // whole batch is reported as failed.
        for (size_t i = first; i < results.size(); ++i) {
            results[i] = SqlResult{};
            results[i].error = trimmed(PQerrorMessage(m_connection));
        }
        return results;
    }

    // Each statement text is parsed and planned once per connection, then only executed:
    // the verification path runs the same few statements over and over. nullptr when the
    // statement is not prepared: too many, or preparing failed (then failure says why).
    const std::string* preparedName(std::string_view sql, size_t count, Result* failure = nullptr) {
        // The map's std::less<> lets the lookup take the string_view without building a string.
        auto found = m_prepared.find(sql);
        if (found != m_prepared.end()) {
            return &found->second;
        }
        // At 128 texts no more are prepared and none is pushed out, so names already handed out
        // stay valid.
        if (m_prepared.size() >= MAX_PREPARED) {
            return nullptr;
        }
        // Nothing is erased from the table, so its size is a fresh number: the first text becomes
        // "s0", the second "s1". A failed prepare adds nothing and leaves its number to the next
        // text.
        std::string name = std::to_string(m_prepared.size());
        name.insert(name.begin(), 's');
        Result prepared(PQprepare(m_connection, name.c_str(), numberedPlaceholders(sql).c_str(),
                                  static_cast<int>(count), nullptr));
        if (prepared == nullptr || PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
            if (failure != nullptr) {
                *failure = std::move(prepared);
            }
            return nullptr;
        }
        return &m_prepared.emplace(std::string(sql), std::move(name)).first->second;
    }

    Result execute(std::string_view sql, const std::vector<const char*>& values) {
        const int count = static_cast<int>(values.size());
        Result failed;
        const std::string* name = preparedName(sql, values.size(), &failed);
        // preparedName returns null for two reasons. After a failed prepare there is either a
        // result in failed or, without one, a table still below its limit, and that outcome is the
        // answer. Only a full table goes on to PQexecParams.
        if (name == nullptr && (failed != nullptr || m_prepared.size() < MAX_PREPARED)) {
            return failed; // a null result says the connection failed
        }
        if (name == nullptr) {
            return Result(PQexecParams(m_connection, numberedPlaceholders(sql).c_str(), count,
                                       nullptr, values.data(), nullptr, nullptr, 0));
        }
        return Result(
            PQexecPrepared(m_connection, name->c_str(), count, values.data(), nullptr, nullptr, 0));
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
    // PQconnectdb returns a handle even when connecting fails, so that the message can be read
    // from it, and it still has to be freed. Null means there was no memory for it; PQfinish
    // accepts null.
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
