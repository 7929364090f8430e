// velotrix-server serve as a real process for the tests: its start-up lines read until
// ready=yes, stopped with a signal.
#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace velotrix::test {

class ServerProcess {
public:
    // Runs "velotrix-server serve" with arguments; its standard error goes to errorLog.
    // Fails the test (and ready() is false) when the program ends or stays silent for ten
    // seconds before printing ready=yes.
    ServerProcess(const std::vector<std::string>& arguments, const std::string& errorLog);
    ~ServerProcess(); // stops a server that still runs
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool ready() const { return m_ready; }
    // The value of a start-up line; fails the test when there is none.
    std::string value(const std::string& name) const;
    int port() const;

    // Sends signal and waits: the exit status, or 128 + the signal that ended the process.
    int stop(int signal);
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
    std::vector<std::pair<std::string, std::string>> m_lines;
};

} // namespace velotrix::test
