#include "Commands.h"
#include "Database.h"
#include "HttpRoutes.h"
#include "Output.h"
#include "commandline/CommandLine.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace velotrix::tools {

namespace {

constexpr int MAX_PORT = 65535;
constexpr int DEFAULT_THREADS = 64;
constexpr int MAX_THREADS = 1024;
// A PostgreSQL server shared by several instances allows about a hundred connections in
// all; an SQLite connection is only a file handle, so each thread may keep one.
constexpr size_t MAX_POSTGRES_CONNECTIONS = 32;
constexpr size_t MAX_BODY = 16 * 1024;
constexpr size_t KEEP_ALIVE_REQUESTS = 10000;

struct Listen {
    std::string host;
    int port = 0;
};

// HOST:PORT or [V6]:PORT.
std::optional<Listen> parseListen(const std::string& text) {
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return std::nullopt;
    }
    Listen listen;
    listen.host = text.substr(0, colon);
    if (listen.host.size() > 2 && listen.host.front() == '[' && listen.host.back() == ']') {
        listen.host = listen.host.substr(1, listen.host.size() - 2);
    }
    std::optional<int> port = parseInt(text.substr(colon + 1));
    if (!port || *port < 0 || *port > MAX_PORT) {
        return std::nullopt;
    }
    listen.port = *port;
    return listen;
}

} // namespace

int runServe(const std::vector<std::string>& args) {
    std::string error;
    std::vector<std::string> words = args;
    const bool demoPages = takeFlag(words, "--demo-pages");
    std::optional<CommandLine> line = CommandLine::parse(
        words,
        {"db", "master-key", "listen", "https-cert", "https-key", "threads", "customization-dir"},
        error);
    if (!line) {
        return usageError(error);
    }
    if (!line->positionals().empty()) {
        return usageError("serve takes no arguments besides its options");
    }
    std::optional<std::string> db = line->option("db");
    std::optional<std::string> keyPath = line->option("master-key");
    if (!db || !keyPath) {
        return usageError("serve needs --db URL and --master-key FILE");
    }
    std::optional<Listen> listen = parseListen(line->option("listen").value_or("127.0.0.1:8480"));
    if (!listen) {
        return usageError("--listen needs HOST:PORT (port 0 picks a free one)");
    }
    int threads = DEFAULT_THREADS;
    if (std::optional<std::string> text = line->option("threads")) {
        std::optional<int> value = parseInt(*text);
        if (!value || *value < 1 || *value > MAX_THREADS) {
            return usageError("--threads must be 1 to 1024");
        }
        threads = *value;
    }
    std::optional<std::string> certificate = line->option("https-cert");
    std::optional<std::string> privateKey = line->option("https-key");
    if (certificate.has_value() != privateKey.has_value()) {
        return usageError("--https-cert and --https-key go together");
    }

    std::optional<server::MasterKey> key = loadMasterKey(*keyPath);
    if (!key) {
        return EXIT_FAILED;
    }
    std::optional<OpenedDatabase> opened = openTokenDatabase(*db);
    if (!opened) {
        return EXIT_FAILED;
    }
    const bool sqlite = db->starts_with("sqlite:");
    ConnectionPool pool(*db,
                        sqlite ? static_cast<size_t>(threads)
                               : std::min(static_cast<size_t>(threads), MAX_POSTGRES_CONNECTIONS));
    ServeContext context(pool, *key, opened->type);
    context.customizationDir = line->option("customization-dir");
    context.demoPages = demoPages;
    opened->database.reset();
    // Every thread, the commit queue's and the server's included, leaves SIGINT and SIGTERM
    // to sigwait below: a thread started before the mask would let a second SIGTERM end the
    // process while it finishes the requests in flight.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    // SQLite flushes once per transaction and has one writer at a time: concurrent
    // verifications share commits. PostgreSQL groups the commits of its connections itself.
    const std::string url = *db;
    std::optional<server::CommitQueue> commits;
    if (url.starts_with("sqlite:")) {
        commits.emplace(
            [url](std::string& openError) { return server::TokenDatabase::open(url, openError); });
        context.commits = &*commits;
    }

    std::unique_ptr<httplib::Server> server;
    if (certificate) {
        server = std::make_unique<httplib::SSLServer>(certificate->c_str(), privateKey->c_str());
        if (!server->is_valid()) {
            return failure("cannot use the certificate " + *certificate + " with the key " +
                           *privateKey);
        }
    } else {
        server = std::make_unique<httplib::Server>();
    }
    // One thread per open connection: a keep-alive client holds its thread between requests.
    server->new_task_queue = [threads] {
        return new httplib::ThreadPool(static_cast<size_t>(threads));
    };
    server->set_payload_max_length(MAX_BODY);
    // Headers and body leave in separate writes: without this, delayed acknowledgements hold
    // every answer back by tens of milliseconds.
    server->set_tcp_nodelay(true);
    server->set_keep_alive_max_count(KEEP_ALIVE_REQUESTS);
    server->set_keep_alive_timeout(2);
    // The library's default adds SO_REUSEPORT, with which a second server on a busy port
    // would start and share it; SO_REUSEADDR alone still allows a quick restart.
    socket_t listening = INVALID_SOCKET;
    server->set_socket_options([&listening](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = sock;
    });
    if (!installRoutes(*server, context, error)) {
        return failure(error);
    }
    int port = listen->port;
    if (port == 0) {
        port = server->bind_to_any_port(listen->host);
    } else if (!server->bind_to_port(listen->host, port)) {
        port = -1;
    }
    if (port < 0) {
        return failure("cannot listen on " + listen->host + " port " +
                       std::to_string(listen->port));
    }

    // The library listens with a backlog of 5: a burst of new clients would wait for SYN
    // retries. Listening again on the bound socket widens it.
    if (listening != INVALID_SOCKET) {
        ::listen(listening, SOMAXCONN);
    }

    printValue("scheme", certificate ? "https" : "http");
    printValue("address", listen->host);
    printValue("port", std::to_string(port));
    printValue("ready", "yes");
    std::fflush(stdout);

    std::atomic<bool> stopping{false};
    std::atomic<bool> listenFailed{false};
    std::thread listener([&] {
        if (!server->listen_after_bind() && !stopping) {
            listenFailed = true;
            kill(getpid(), SIGTERM); // to the process, so that the sigwait below returns
        }
    });
    int signal = 0;
    sigwait(&stopSignals, &signal);
    stopping = true;
    // Stops accepting; the requests in flight finish (and commit) before listen returns.
    server->stop();
    listener.join();
    return listenFailed ? failure("the server stopped listening") : EXIT_DONE;
}

} // namespace velotrix::tools
