// A customization host for the download tests and the benchmark: a real HTTP or HTTPS server
// on 127.0.0.1 in the test process, on a port the system picks, serving a document and images
// from memory. A path it does not know is answered with 404; a held path is answered only
// once the test releases it.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace httplib {
class Server;
}

namespace velotrix::test {

class ProfileServer {
public:
    ProfileServer(); // plain HTTP
    // HTTPS with a certificate and its key (PEM files).
    ProfileServer(const std::string& certificateFile, const std::string& keyFile);
    ~ProfileServer();
    ProfileServer(const ProfileServer&) = delete;
    ProfileServer& operator=(const ProfileServer&) = delete;

    // False when the server could not listen.
    bool listening() const { return m_port > 0; }
    int port() const { return m_port; }

    // Content-Length, or chunks with none; Trickle: chunks of one byte every 100 ms, fast
    // enough never to count as stalled.
    enum class Length { Declared, Undeclared, Trickle };
    void serve(const std::string& path, std::string body, int status = 200,
               Length length = Length::Declared);
    // Requests for path wait until release() (or the server's end).
    void hold(const std::string& path);
    void release();

    // The paths requested so far, in order.
    std::vector<std::string> requested() const;
    // Waits up to milliseconds for a request of path; true when it came.
    bool waitForRequest(const std::string& path, int milliseconds) const;

private:
    struct Entry {
        std::string body;
        int status = 200;
        Length length = Length::Declared;
    };
    void start();

    std::unique_ptr<httplib::Server> m_server;
    int m_port = 0;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::unordered_map<std::string, Entry> m_entries;
    std::unordered_map<std::string, bool> m_held;
    bool m_released = false;
    std::vector<std::string> m_requested;
    std::thread m_thread;
};

} // namespace velotrix::test
