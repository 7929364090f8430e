/*
 * Runs a private PostgreSQL server through its command line programs. The constructor finds the
 * programs, makes a folder, runs initdb and starts the server; at the first failure it leaves a
 * message in m_problem and m_running false instead of throwing. Databases are then created by psql
 * over the socket in that folder, and the destructor stops the server before removing the folder.
 */
#include "PostgresCluster.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace velotrix::test {

namespace {

namespace fs = std::filesystem;

// The newest installed server's programs (Debian keeps them out of PATH).
std::string findBinDir() {
    std::string best;
    std::error_code error;
    // With an error code given, a missing folder yields an empty loop instead of an exception, and
    // the result stays empty.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
        fs::path bin = entry.path() / "bin";
        if (fs::exists(bin / "initdb") && bin.string() > best) {
            best = bin.string();
        }
    }
    return best;
}

// Runs argv (as user when not empty); the exit status, output into output.
int run(const std::vector<std::string>& argv, const std::string& user, std::string* output) {
    std::vector<std::string> words;
    if (!user.empty()) {
        words = {"runuser", "-u", user, "--"};
    }
    words.insert(words.end(), argv.begin(), argv.end());
    int out[2];
    if (pipe(out) != 0) {
        return -1;
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(out[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> raw;
        for (std::string& word : words) {
            raw.push_back(word.data());
        }
        raw.push_back(nullptr);
        execvp(raw[0], raw.data());
        // Reached only when execvp fails. _exit ends the child without running the exit handlers
        // copied from the parent.
        _exit(127);
    }
    // The parent has to close its writing end, or the read loop below would never see the end of
    // the output.
    close(out[1]);
    std::string collected;
    char buffer[4096];
    ssize_t got;
    // Reads everything before waiting: a child that fills the pipe would block, and waitpid would
    // then never return.
    while ((got = read(out[0], buffer, sizeof buffer)) > 0) {
        collected.append(buffer, static_cast<size_t>(got));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (output != nullptr) {
        *output = collected;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

PostgresCluster::PostgresCluster() {
    m_binDir = findBinDir();
    if (m_binDir.empty()) {
        m_problem = "no PostgreSQL server installed (Debian package postgresql)";
        return;
    }
    // The server's socket lies in this folder: keep its path short (sockets allow 107 bytes).
    std::string pattern = (fs::temp_directory_path() / "velotrix-pg-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        m_problem = "cannot make a temporary folder";
        return;
    }
    m_dir = pattern;
    // mkdtemp makes the folder accessible to its owner only, so root has to hand it over before
    // initdb runs as postgres.
    if (getuid() == 0) {
        m_user = "postgres";
        const passwd* user = getpwnam(m_user.c_str());
        if (user == nullptr || chown(m_dir.c_str(), user->pw_uid, user->pw_gid) != 0) {
            m_problem = "running as root needs the postgres system user";
            return;
        }
    }
    std::string output;
    const std::string data = m_dir + "/data";
    if (run({m_binDir + "/initdb", "-D", data, "-A", "trust", "-U", "postgres", "-E", "UTF8",
             "--no-sync"},
            m_user, &output) != 0) {
        m_problem = "initdb failed: " + output;
        return;
    }
    // Only the socket in the folder; enough connections for two servers and the tests.
    const std::string options = "-c listen_addresses='' -c unix_socket_directories='" + m_dir +
                                "' -c max_connections=200 -c fsync=off -c full_page_writes=off";
    // The -l option sends the server's output to a file; otherwise the server would keep the pipe
    // of run open after pg_ctl has ended.
    if (run({m_binDir + "/pg_ctl", "-D", data, "-l", m_dir + "/server.log", "-o", options, "-w",
             "-t", "60", "start"},
            m_user, &output) != 0) {
        m_problem = "pg_ctl start failed: " + output;
        return;
    }
    m_running = true;
}

PostgresCluster::~PostgresCluster() {
    if (m_running) {
        run({m_binDir + "/pg_ctl", "-D", m_dir + "/data", "-m", "immediate", "-w", "stop"}, m_user,
            nullptr);
    }
    if (!m_dir.empty()) {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
}

std::string PostgresCluster::psql(const std::string& sql) {
    std::string output;
    if (run({m_binDir + "/psql", "-h", m_dir, "-U", "postgres", "-d", "postgres", "-X", "-q", "-v",
             "ON_ERROR_STOP=1", "-c", sql},
            m_user, &output) != 0) {
        m_problem = "psql failed: " + output;
        return {};
    }
    return output;
}

std::string PostgresCluster::createDatabase() {
    if (!m_running) {
        return {};
    }
    const std::string name = "t" + std::to_string(++m_databases);
    // A successful psql leaves m_problem alone, so it is cleared first; otherwise an older failure
    // would count against this call.
    if (m_problem = "", psql("CREATE DATABASE " + name), !m_problem.empty()) {
        return {};
    }
    // The socket folder as host, percent-encoded into the URI.
    std::string host;
    // A folder /tmp/x becomes %2Ftmp%2Fx, since a plain slash would end the host part of the URI.
    for (char c : m_dir) {
        host += c == '/' ? std::string("%2F") : std::string(1, c);
    }
    return "postgresql://postgres@" + host + "/" + name;
}

PostgresCluster& PostgresCluster::shared() {
    static PostgresCluster cluster;
    return cluster;
}

} // namespace velotrix::test
