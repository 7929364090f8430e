/*
 * Runs the program with its two output streams on pipes, collects both texts and turns the wait
 * status into one exit code. The order in runVtkc matters: the parent closes its write ends before
 * drain, or end of file would never arrive, and drains before waitpid, or a program blocked on a
 * full pipe would never exit. The result methods parse the captured text afresh on each call:
 * lines splits it, and names and value work on those pairs.
 */
#include "vtkc_runner.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vtkc::test {

namespace {

struct Pipe {
    // A descriptor of -1 means not open, which is also what openPipe returns after a failure.
    int read = -1;
    int write = -1;
};

Pipe openPipe() {
    std::array<int, 2> ends{};
    // Close-on-exec keeps the original pipe ends out of the started program; the copies made by
    // dup2 lack the flag and survive as its standard output and error.
    if (pipe2(ends.data(), O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2 failed: errno " << errno;
        return {};
    }
    return {ends[0], ends[1]};
}

// Reads both streams until the program has closed them, without letting either pipe fill up.
void drain(int outFd, int errFd, std::string& out, std::string& err) {
    std::array<pollfd, 2> fds{pollfd{outFd, POLLIN, 0}, pollfd{errFd, POLLIN, 0}};
    std::array<std::string*, 2> sinks{&out, &err};
    int open = 2;
    while (open > 0) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            ADD_FAILURE() << "poll failed: errno " << errno;
            return;
        }
        for (size_t i = 0; i < fds.size(); ++i) {
            // Any event leads to a read, not just POLLIN: a hang-up without data makes read return
            // 0, which closes the stream below.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            std::array<char, 4096> buffer{};
            const ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (got > 0) {
                sinks[i]->append(buffer.data(), static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[i].fd);
                // poll skips negative descriptors, so the finished stream drops out while the
                // other is still read.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

} // namespace

std::vector<std::pair<std::string, std::string>> VtkcRun::lines() const {
    std::vector<std::pair<std::string, std::string>> result;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) {
            // A last line without a newline still counts, while a trailing newline adds no empty
            // line: "a=1\n" gives one pair.
            end = out.size();
        }
        const std::string line = out.substr(start, end - start);
        // Only the first equals sign splits, so "a=b=c" gives "a" and "b=c".
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            result.emplace_back(line, "");
        } else {
            result.emplace_back(line.substr(0, equals), line.substr(equals + 1));
        }
        start = end + 1;
    }
    return result;
}

std::vector<std::string> VtkcRun::names() const {
    std::vector<std::string> result;
    for (const auto& [name, value] : lines()) {
        result.push_back(name);
    }
    return result;
}

// The first line with this name wins. A missing name fails the test, with both streams in the
// message, and gives an empty string.
std::string VtkcRun::value(std::string_view name) const {
    for (const auto& [lineName, lineValue] : lines()) {
        if (lineName == name) {
            return lineValue;
        }
    }
    ADD_FAILURE() << "no line '" << name << "' in the output:\n" << out << err;
    return {};
}

VtkcRun runVtkc(const std::vector<std::string>& arguments) {
    VtkcRun run;
    std::string program = VTKC_PROGRAM;
    std::vector<char*> argv{program.data()};
    // argv needs writable characters, so it points into these copies, which must stay alive and
    // unchanged in size until the program has been started.
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    const Pipe out = openPipe();
    const Pipe err = openPipe();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
    pid_t pid = 0;
    // posix_spawn returns its error number directly, so errno isn't consulted.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out.write);
    close(err.write);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program << ": error " << spawned;
        close(out.read);
        close(err.read);
        return run;
    }
    drain(out.read, err.read, run.out, run.err);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Death by a signal is reported the way shells do it: signal 6 gives 134.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

} // namespace vtkc::test
