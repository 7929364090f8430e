/*
 * Answers HTTP or HTTPS requests from a table in memory, with handlers running on the server
 * library's threads while the test changes the table. One mutex guards the entries, the held
 * paths, the request log and the release flag, and one condition variable announces both new
 * requests and the release. The constructor binds the port before it starts the listening thread,
 * and the destructor releases waiting handlers before it stops the server and joins that thread.
 */
#include "ProfileServer.h"

#include <QByteArray>
#include <QtGlobal>
#include <chrono>
#include <httplib.h>
#include <utility>

namespace velotrix::test {

namespace {
constexpr std::size_t chunkBytes = 64 * 1024;
}

ProfileServer::ProfileServer() : m_server(std::make_unique<httplib::Server>()) {
    start();
}

ProfileServer::ProfileServer(const std::string& certificateFile, const std::string& keyFile)
    : m_server(std::make_unique<httplib::SSLServer>(certificateFile.c_str(), keyFile.c_str())) {
    start();
}

ProfileServer::~ProfileServer() {
    // Must come first: a handler still waiting on a held path would keep its worker thread busy,
    // and the join below would not return.
    release();
    m_server->stop();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void ProfileServer::start() {
    // The server is on this machine: a proxy named by the environment of whoever runs the
    // tests must not come between it and the download.
    qputenv("no_proxy", QByteArrayLiteral("127.0.0.1,localhost"));
    m_server->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        Entry entry;
        bool known = false;
        {
            std::unique_lock lock(m_mutex);
            // Logged before the hold is checked, so waitForRequest() can see a request that is
            // still waiting for its answer.
            m_requested.push_back(request.path);
            m_changed.notify_all();
            if (m_held.count(request.path) != 0) {
                // The wait gives up the mutex, so the test can go on calling serve() and release()
                // meanwhile.
                m_changed.wait(lock, [this] { return m_released; });
            }
            // Looked up only after the hold ends, so an entry served in the meantime is the one
            // sent. It is copied out so that the response is built without the lock.
            const auto found = m_entries.find(request.path);
            if (found != m_entries.end()) {
                entry = found->second;
                known = true;
            }
        }
        if (!known) {
            response.status = 404;
            response.set_content("not here", "text/plain");
            return;
        }
        response.status = entry.status;
        if (entry.length == Length::Declared) {
            response.set_content(entry.body, "application/octet-stream");
            return;
        }
        // The content provider runs after this handler has returned, so the body is moved into
        // shared storage that the provider keeps alive.
        auto body = std::make_shared<std::string>(std::move(entry.body));
        if (entry.length == Length::Trickle) {
            response.set_chunked_content_provider(
                "application/octet-stream",
                [this, body](std::size_t offset, httplib::DataSink& sink) {
                    std::unique_lock lock(m_mutex);
                    // A timeout with no release is the normal tick and goes on to send one byte,
                    // so a body of 50 bytes takes about 5 seconds. A release cuts the body off.
                    if (m_changed.wait_for(lock, std::chrono::milliseconds(100),
                                           [this] { return m_released; })) {
                        return false; // the server ends
                    }
                    // Unlocked before writing, so that a slow client does not block the other
                    // handlers or the test.
                    lock.unlock();
                    if (offset >= body->size()) {
                        sink.done();
                        return true;
                    }
                    return sink.write(body->data() + offset, 1);
                });
            return;
        }
        response.set_chunked_content_provider(
            "application/octet-stream", [body](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= body->size()) {
                    sink.done();
                    return true;
                }
                // A body of 150000 bytes goes out as 65536, 65536 and 18928 bytes, and the call
                // after that ends the response.
                const std::size_t count = std::min(chunkBytes, body->size() - offset);
                return sink.write(body->data() + offset, count);
            });
    });
    if (!m_server->is_valid()) {
        return;
    }
    // Binding here rather than in the thread means the port is known once the constructor returns.
    // On failure m_port stays 0 and listening() is false.
    const int port = m_server->bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        return;
    }
    m_port = port;
    // The socket listens from here on: connections queue until the thread accepts them.
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
}

void ProfileServer::serve(const std::string& path, std::string body, int status, Length length) {
    std::lock_guard lock(m_mutex);
    m_entries[path] = Entry{std::move(body), status, length};
}

void ProfileServer::hold(const std::string& path) {
    std::lock_guard lock(m_mutex);
    m_held[path] = true;
}

void ProfileServer::release() {
    std::lock_guard lock(m_mutex);
    // Never set back to false: after one release, later holds have no effect and trickled bodies
    // end at once.
    m_released = true;
    m_changed.notify_all();
}

std::vector<std::string> ProfileServer::requested() const {
    std::lock_guard lock(m_mutex);
    return m_requested;
}

bool ProfileServer::waitForRequest(const std::string& path, int milliseconds) const {
    std::unique_lock lock(m_mutex);
    // The whole log is searched, so a request that arrived before this call counts and returns
    // immediately.
    return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] {
        for (const std::string& requested : m_requested) {
            if (requested == path) {
                return true;
            }
        }
        return false;
    });
}

} // namespace velotrix::test
