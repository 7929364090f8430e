/*
 * Runs the server tool as a child process and learns from its standard output when it can be used.
 * The constructor forks, reads name=value lines through a pipe until ready=yes and keeps them in
 * m_lines, where value() and port() look them up. Nothing reads the pipe after that. stop()
 * signals the child, collects its status and clears m_pid, which also tells the destructor that no
 * process is left to kill.
 */
#include "ServerProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velotrix::test {

namespace {

constexpr int START_TIMEOUT_MS = 10000;

// Follows the shell's convention, so a child ended by SIGKILL (9) gives 137.
int exitStatus(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

ServerProcess::ServerProcess(const std::vector<std::string>& arguments,
                             const std::string& errorLog) {
    std::vector<std::string> words{VELOTRIX_SERVER_TOOL, "serve"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must stay unchanged until the exec.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    int out[2];
    // O_CLOEXEC closes both original ends at the exec; the copy that dup2 makes on standard output
    // does not inherit the flag and stays open.
    if (pipe2(out, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2 failed: errno " << errno;
        return;
    }
    int err = open(errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    m_pid = fork();
    if (m_pid == 0) {
        // Only async-signal-safe calls until exec. A test that dies takes its server along.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(out[1], STDOUT_FILENO);
        if (err >= 0) {
            dup2(err, STDERR_FILENO);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    // With the parent's write end closed, read returns 0 as soon as the child ends, instead of
    // waiting for the deadline.
    close(out[1]);
    if (err >= 0) {
        close(err);
    }
    if (m_pid < 0) {
        close(out[0]);
        ADD_FAILURE() << "fork failed: errno " << errno;
        return;
    }

    std::string pending;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(START_TIMEOUT_MS);
    while (!m_ready) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd fd{out[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) == 0) {
            ADD_FAILURE() << "the server printed no ready=yes within 10 s";
            break;
        }
        char buffer[4096];
        ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            ADD_FAILURE() << "the server ended before it was ready; see " << errorLog;
            break;
        }
        // A read may end in the middle of a line; the rest waits in pending for the next read.
        pending.append(buffer, static_cast<size_t>(got));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            size_t equals = line.find('=');
            m_lines.emplace_back(line.substr(0, equals),
                                 equals == std::string::npos ? "" : line.substr(equals + 1));
            // Complete lines that arrived in the same read after ready=yes are still recorded.
            m_ready = m_ready || line == "ready=yes";
        }
    }
    close(out[0]);
}

ServerProcess::~ServerProcess() {
    if (m_pid > 0) {
        stop(SIGKILL);
    }
}

std::string ServerProcess::value(const std::string& name) const {
    for (const auto& [lineName, lineValue] : m_lines) {
        if (lineName == name) {
            return lineValue;
        }
    }
    ADD_FAILURE() << "the server printed no " << name << "= line";
    return {};
}

int ServerProcess::port() const {
    std::string text = value("port");
    return text.empty() ? -1 : std::stoi(text);
}

int ServerProcess::stop(int signal) {
    if (m_pid <= 0) {
        return -1;
    }
    kill(m_pid, signal);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The pid is free for reuse once waited for, so a second stop() must return -1 and signal
    // nothing.
    m_pid = -1;
    return exitStatus(status);
}

} // namespace velotrix::test
