// A PostgreSQL cluster of the test's own: initdb in a temporary folder, the server on a Unix
// socket in that folder, stopped and removed when the object ends. PostgreSQL refuses to run
// as root, so a root process runs initdb, pg_ctl and the server as the postgres system user.
#pragma once

#include <string>

namespace velotrix::test {

class PostgresCluster {
public:
    PostgresCluster();
    ~PostgresCluster();
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    bool running() const { return m_running; }
    const std::string& problem() const { return m_problem; }

    // A fresh, empty database; its connection URI, or "" after recording a failure.
    std::string createDatabase();

    // The process-wide cluster, started on first use.
    static PostgresCluster& shared();

private:
    std::string psql(const std::string& sql);

    std::string m_dir;
    std::string m_binDir;
    std::string m_user; // the system user the cluster runs as
    std::string m_problem;
    bool m_running = false;
    int m_databases = 0;
};

} // namespace velotrix::test
