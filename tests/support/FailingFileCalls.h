// The durable writer's file calls with one of them made to fail: the n-th call (counting
// from 1) returns -1 with errno set, every other call is the real one. Used to show that no
// single failed write, sync, close, link or rename can damage a file.
#pragma once

#include "platform/FileCalls.h"

#include <cerrno>
#include <string>
#include <vector>

namespace velotrix::test {

class FailingFileCalls : public FileCalls {
public:
    // failAt 0: nothing fails. errorNumber: the errno of the failed call.
    explicit FailingFileCalls(int failAt, int errorNumber = EIO)
        : m_failAt(failAt), m_errorNumber(errorNumber) {}

    int createTemporary(char* pathTemplate) override {
        return fails("create") ? -1 : FileCalls::createTemporary(pathTemplate);
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        return fails("write") ? -1 : FileCalls::write(fd, data, size);
    }
    int sync(int fd) override { return fails("sync") ? -1 : FileCalls::sync(fd); }
    int close(int fd) override {
        // The descriptor is released even when the call reports failure, as close(2) does.
        if (fails("close")) {
            FileCalls::close(fd);
            errno = m_errorNumber;
            return -1;
        }
        return FileCalls::close(fd);
    }
    int rename(const char* from, const char* to) override {
        return fails("rename") ? -1 : FileCalls::rename(from, to);
    }
    int link(const char* existing, const char* newName) override {
        return fails("link") ? -1 : FileCalls::link(existing, newName);
    }
    int openDirectory(const char* path) override {
        return fails("open-folder") ? -1 : FileCalls::openDirectory(path);
    }
    int remove(const char* path) override { return fails("remove") ? -1 : FileCalls::remove(path); }

    // Whether the call to fail was reached (and failed).
    bool failed() const { return m_failedCall != nullptr; }
    const char* failedCall() const { return m_failedCall ? m_failedCall : "none"; }
    // The names of the calls made, in order.
    const std::vector<std::string>& calls() const { return m_calls; }

private:
    bool fails(const char* name) {
        m_calls.emplace_back(name);
        if (static_cast<int>(m_calls.size()) != m_failAt)
            return false;
        m_failedCall = name;
        errno = m_errorNumber;
        return true;
    }

    int m_failAt;
    int m_errorNumber;
    const char* m_failedCall = nullptr;
    std::vector<std::string> m_calls;
};

} // namespace velotrix::test
