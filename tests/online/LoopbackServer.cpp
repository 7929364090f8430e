/*
 * Provides the network surroundings of the online tests: an HTTP or HTTPS server on the loopback
 * address that records its requests, a port nobody listens on, a listener that does not answer,
 * and an environment without proxy and certificate variables. The server runs on its own thread
 * from construction to destruction, and a mutex guards the recorded requests between that side and
 * the test. Ports are picked by the system, so tests do not depend on a fixed one being free.
 */
#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velotrix::test {

namespace {

// Binds a TCP socket to 127.0.0.1 on a port the system picks; -1 on failure.
int boundLoopbackSocket(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // Port 0 asks the system for a free port at bind; getsockname then overwrites the address with
    // the one assigned, from which the port is read.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

LoopbackServer::LoopbackServer(Handler handler) : m_server(std::make_unique<httplib::Server>()) {
    start(std::move(handler));
}

LoopbackServer::LoopbackServer(Handler handler, const std::string& certificateFile,
                               const std::string& keyFile)
    : m_server(std::make_unique<httplib::SSLServer>(certificateFile.c_str(), keyFile.c_str())) {
    start(std::move(handler));
}

void LoopbackServer::start(Handler handler) {
    m_server->Get(".*", [this, handler = std::move(handler)](const httplib::Request& request,
                                                             httplib::Response& response) {
        ReceivedRequest received{request.method, request.target, request.version,
                                 request.get_header_value("User-Agent"),
                                 request.has_header("Accept")};
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(received);
        }
        // Called after the lock is released, so a handler that blocks does not hold up requests().
        // As the request is recorded first, a client that has its answer will find it there.
        const ServedAnswer answer = handler(received);
        response.status = answer.status;
        response.set_content(answer.body, "text/plain");
    });
    // Binding comes before the thread starts, so the port is known when the constructor returns.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() only ends a server that is already running.
    while (!m_server->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

LoopbackServer::~LoopbackServer() {
    // The thread and the handler use this object's members, so the server has to be stopped and
    // the thread joined before those are destroyed.
    m_server->stop();
    m_thread.join();
}

std::vector<ReceivedRequest> LoopbackServer::requests() const {
    std::lock_guard lock(m_mutex);
    // Returns a copy made under the lock, which the caller can read while further requests come
    // in.
    return m_requests;
}

// Closing the socket frees the port again, so a connection to it is refused as long as no other
// process takes it. Returns 0 if no socket could be bound.
int unusedLoopbackPort() {
    int port = 0;
    const int fd = boundLoopbackSocket(port);
    if (fd >= 0) {
        ::close(fd);
    }
    return port;
}

SilentListener::SilentListener() {
    m_socket = boundLoopbackSocket(m_port);
    // Connections are queued by the system but not accepted, so a client can connect and then
    // waits for an answer in vain. On failure the port goes back to 0.
    if (m_socket >= 0 && ::listen(m_socket, 8) != 0) {
        ::close(m_socket);
        m_socket = -1;
        m_port = 0;
    }
}

SilentListener::~SilentListener() {
    if (m_socket >= 0) {
        ::close(m_socket);
    }
}

const std::vector<const char*>& ClearedNetworkEnvironment::names() {
    static const std::vector<const char*> all = {
        "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",    "all_proxy",
        "ALL_PROXY",  "no_proxy",   "NO_PROXY",    "CURL_CA_BUNDLE", "SSL_CERT_FILE"};
    return all;
}

ClearedNetworkEnvironment::ClearedNetworkEnvironment() {
    for (const char* name : names()) {
        const char* value = std::getenv(name);
        // An unset variable is saved as nullopt and an empty one as an empty string, so the
        // destructor can restore the difference.
        m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        ::unsetenv(name);
    }
}

ClearedNetworkEnvironment::~ClearedNetworkEnvironment() {
    for (const auto& [name, value] : m_saved) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
}

} // namespace velotrix::test
