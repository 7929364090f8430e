/*
 * Runs a program to its end and keeps its exit code and both output streams for the tests to
 * question. runProgram connects two pipes to the child, drain empties them until the child has
 * closed both, and only then is the exit status collected. The query methods split the stored
 * standard output into name=value lines again on each call; standard error is kept as plain text.
 */
#include "ProgramRun.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace velotrix::test {

namespace {

// Cuts each line at its first equals sign; a line without one becomes a name with an empty value.
// "a=b=c\nd" gives (a, "b=c") and (d, ""). A final line break adds no empty entry.
std::vector<std::pair<std::string, std::string>> splitLines(const std::string& out) {
    std::vector<std::pair<std::string, std::string>> lines;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) {
            end = out.size();
        }
        const std::string line = out.substr(start, end - start);
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            lines.emplace_back(line, "");
        } else {
            lines.emplace_back(line.substr(0, equals), line.substr(equals + 1));
        }
        start = end + 1;
    }
    return lines;
}

// If a name occurs more than once, the first line wins.
std::optional<std::string> findValue(const std::string& out, std::string_view name) {
    for (const auto& [lineName, lineValue] : splitLines(out)) {
        if (lineName == name) {
            return lineValue;
        }
    }
    return std::nullopt;
}

// Reads both streams until the program has closed them, without letting either pipe fill up.
void drain(int outFd, int errFd, std::string& out, std::string& err) {
    std::array<pollfd, 2> fds{pollfd{outFd, POLLIN, 0}, pollfd{errFd, POLLIN, 0}};
    std::array<std::string*, 2> sinks{&out, &err};
    int open = 2;
    while (open > 0) {
        // No timeout: the call waits until a stream has data or is closed. A negative descriptor
        // is ignored by poll, which is how a finished stream drops out below.
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            ADD_FAILURE() << "poll failed: errno " << errno;
            return;
        }
        for (size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            std::array<char, 4096> buffer{};
            const ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (got > 0) {
                sinks[i]->append(buffer.data(), static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                // A read of 0 is the end of the stream. An error other than an interruption ends
                // it too, since otherwise the loop would never finish.
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

} // namespace

bool ProgramRun::has(std::string_view name) const {
    return findValue(out, name).has_value();
}

// Unlike has(), treats a missing name as a test failure and shows both streams, then returns an
// empty string so that the test can go on.
std::string ProgramRun::value(std::string_view name) const {
    std::optional<std::string> found = findValue(out, name);
    if (!found) {
        ADD_FAILURE() << "no line '" << name << "' in the output:\n" << out << err;
        return {};
    }
    return *found;
}

std::vector<std::string> ProgramRun::names() const {
    std::vector<std::string> result;
    for (const auto& [name, value] : splitLines(out)) {
        result.push_back(name);
    }
    return result;
}

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments) {
    ProgramRun run;
    std::string path = program;
    // posix_spawn takes pointers to writable characters, so the arguments are copied. Neither the
    // copies nor path may change once argv points into them.
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv{path.data()};
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    std::array<int, 2> out{-1, -1};
    std::array<int, 2> err{-1, -1};
    // Close-on-exec keeps the original pipe ends out of the child. The duplicates made onto
    // standard output and error do not inherit the flag and stay open.
    if (pipe2(out.data(), O_CLOEXEC) != 0 || pipe2(err.data(), O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2 failed: errno " << errno;
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write ends, or the pipes would never report their end and drain
    // would wait for ever.
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program << ": error " << spawned;
        close(out[0]);
        close(err[0]);
        return run;
    }
    // Comes before waitpid, because a child blocked on a full pipe would never exit.
    drain(out[0], err[0], run.out, run.err);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal gets 128 plus the signal number, as in a shell: signal 11 gives
    // 139.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

} // namespace velotrix::test
