/*
 * Starts a program with posix_spawn, feeds it input through one pipe and gathers its output and
 * error text through two more, then turns the wait status into an exit code. runProgram builds the
 * argument and environment arrays, opens the pipes, spawns, and hands this process's ends to
 * exchange, which owns and closes them. The child is reaped after exchange returns, so its output
 * is complete by then. The query methods parse the captured output anew on each call and keep no
 * state of their own. Problems are reported as non-fatal gtest failures, so callers still get a
 * ProgramRun back.
 */
#include "ProgramRun.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace velotrix::test {

namespace {

// -1 marks an end that is not open. closeAll skips negative numbers, so a half-opened set of pipes
// can be passed to it whole.
struct Pipe {
    int read = -1;
    int write = -1;
};

bool openPipe(Pipe& pipe) {
    std::array<int, 2> ends{};
    // Close-on-exec keeps the child from inheriting the raw ends. If it held the write end of its
    // own standard input, it would never read end of file there.
    if (pipe2(ends.data(), O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2 failed: errno " << errno;
        return false;
    }
    pipe = {ends[0], ends[1]};
    return true;
}

void closeAll(std::initializer_list<int> fds) {
    for (const int fd : fds) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

// This process's environment with the overrides applied; the strings own the entries.
std::vector<std::string>
environmentWith(const std::vector<std::pair<std::string, std::string>>& overrides) {
    // Inherited entries that an override names are dropped first and the overrides appended after,
    // so an inherited name never stands beside its replacement. With PATH=/bin inherited and PATH
    // set to /opt, the result holds just PATH=/opt. An override name given twice is appended
    // twice.
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::string_view name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const auto& [overrideName, overrideValue] : overrides) {
            replaced = replaced || name == overrideName;
        }
        if (!replaced) {
            entries.emplace_back(text);
        }
    }
    for (const auto& [name, value] : overrides) {
        entries.push_back(name + "=" + value);
    }
    return entries;
}

// Writes input to the program's standard input and reads both output streams until the
// program has closed them, without letting any pipe fill up.
void exchange(int inFd, const std::string& input, int outFd, int errFd, std::string& out,
              std::string& err) {
    // Slots 0 and 1 match the sinks by index; slot 2 is the program's input. A closed slot gets fd
    // -1, which poll ignores, so the array keeps its shape.
    std::array<pollfd, 3> fds{pollfd{outFd, POLLIN, 0}, pollfd{errFd, POLLIN, 0},
                              pollfd{inFd, POLLOUT, 0}};
    std::array<std::string*, 2> sinks{&out, &err};
    size_t written = 0;
    if (input.empty()) {
        close(fds[2].fd);
        fds[2].fd = -1;
    }
    // The two output streams decide when to stop, not the input: a program may close both without
    // having read everything.
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            ADD_FAILURE() << "poll failed: errno " << errno;
            break;
        }
        for (size_t i = 0; i < sinks.size(); ++i) {
            // Any event counts, not just POLLIN: on a hang-up the read returns what is still
            // buffered, then 0.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            std::array<char, 4096> buffer{};
            const ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (got > 0) {
                sinks[i]->append(buffer.data(), static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
        if (fds[2].fd >= 0 && fds[2].revents != 0) {
            const ssize_t put = ::write(fds[2].fd, input.data() + written, input.size() - written);
            if (put > 0) {
                written += static_cast<size_t>(put);
            }
            // A program that stops reading early closes the pipe: the rest is not wanted.
            if (written == input.size() || (put < 0 && errno != EINTR && errno != EAGAIN)) {
                close(fds[2].fd);
                fds[2].fd = -1;
            }
        }
    }
    // Covers the input end when the outputs closed first, and all that is still open after a
    // failed poll.
    closeAll({fds[0].fd, fds[1].fd, fds[2].fd});
}

// The first match wins. An absent name gives nullopt, which keeps it apart from a line whose value
// is empty.
std::optional<std::string> findValue(const ProgramRun& run, std::string_view name) {
    for (const auto& [lineName, lineValue] : run.lines()) {
        if (lineName == name) {
            return lineValue;
        }
    }
    return std::nullopt;
}

} // namespace

// Splits at the first '=', so "k=a=b" gives k with "a=b". "x=1\ny\n" gives two pairs, (x, 1) and
// (y, empty): the final newline adds no empty line, but a blank line in the middle gives a pair of
// empty strings.
std::vector<std::pair<std::string, std::string>> ProgramRun::lines() const {
    std::vector<std::pair<std::string, std::string>> result;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        // The last line may lack its newline; it then runs to the end of the text.
        if (end == std::string::npos) {
            end = out.size();
        }
        const std::string line = out.substr(start, end - start);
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

std::vector<std::string> ProgramRun::names() const {
    std::vector<std::string> result;
    for (const auto& [name, value] : lines()) {
        result.push_back(name);
    }
    return result;
}

bool ProgramRun::has(std::string_view name) const {
    return findValue(*this, name).has_value();
}

std::string ProgramRun::value(std::string_view name) const {
    std::optional<std::string> found = findValue(*this, name);
    // The failure is non-fatal, so the test goes on with an empty string. Both streams are printed
    // to show what the program did say.
    if (!found) {
        ADD_FAILURE() << "no line '" << name << "' in the output:\n" << out << err;
        return {};
    }
    return *found;
}

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const RunOptions& options) {
    ProgramRun run;
    // posix_spawn takes arrays of char*, so the strings are copied into writable locals. The
    // arrays point into those strings, which must stay unchanged and alive until the spawn call
    // has returned.
    std::string path = program;
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv{path.data()};
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> environment = environmentWith(options.environment);
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);

    Pipe in;
    Pipe out;
    Pipe err;
    // Opening stops at the first failure; ends not reached are still -1. The caller gets exitCode
    // -1 and empty output.
    if (!openPipe(in) || !openPipe(out) || !openPipe(err)) {
        closeAll({in.read, in.write, out.read, out.write, err.read, err.write});
        return run;
    }
    // A program that exits before reading all its input must not kill this process.
    std::signal(SIGPIPE, SIG_IGN);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicated descriptors lose the close-on-exec flag, so exactly these three ends survive
    // into the program.
    posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // An ignored signal stays ignored across exec. Without this reset the program would start with
    // SIGPIPE ignored, unlike when started normally.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // The error number is the return value, not errno. The path is used as given, with no search
    // through PATH.
    const int spawned =
        posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copies now. Were the write ends kept open here, exchange would never
    // see end of file and would wait for ever.
    closeAll({in.read, out.write, err.write});
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(spawned);
        closeAll({in.write, out.read, err.read});
        return run;
    }
    exchange(in.write, options.input, out.read, err.read, run.out, run.err);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // An exit with 3 gives 3; a program killed by signal 11 gives 139.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

} // namespace velotrix::test
