// A real HTTP or HTTPS server on 127.0.0.1 in the test process, on a port the system picks,
// that records every request it receives and answers it through the test's handler.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace velotrix::test {

struct ReceivedRequest {
    std::string method;
    std::string target; // as sent in the request line: path and query
    std::string version;
    std::string userAgent;
    bool hasAccept = false;
};

struct ServedAnswer {
    int status = 200;
    std::string body;
};

class LoopbackServer {
public:
    // Runs on the server's threads; may block (the test then releases it).
    using Handler = std::function<ServedAnswer(const ReceivedRequest&)>;

    // Plain HTTP.
    explicit LoopbackServer(Handler handler);
    // HTTPS with a certificate and its key (PEM files).
    LoopbackServer(Handler handler, const std::string& certificateFile, const std::string& keyFile);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return m_port; }
    std::vector<ReceivedRequest> requests() const;

private:
    void start(Handler handler);

    std::unique_ptr<httplib::Server> m_server;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<ReceivedRequest> m_requests;
    std::thread m_thread;
};

// A port on 127.0.0.1 that nothing listens on (bound once, then closed).
int unusedLoopbackPort();

// A socket on 127.0.0.1 that accepts connections (the kernel completes them) but never
// answers: a server that has stopped responding.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

// Clears the proxy and certificate-authority variables for its lifetime, so that requests to
// 127.0.0.1 go directly whatever the machine's settings; restores them afterwards.
class ClearedNetworkEnvironment {
public:
    ClearedNetworkEnvironment();
    ~ClearedNetworkEnvironment();
    ClearedNetworkEnvironment(const ClearedNetworkEnvironment&) = delete;
    ClearedNetworkEnvironment& operator=(const ClearedNetworkEnvironment&) = delete;

    static const std::vector<const char*>& names();

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

} // namespace velotrix::test
