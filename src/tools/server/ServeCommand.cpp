#include "Commands.h"
#include "Database.h"
#include "HttpRoutes.h"
#include "Output.h"
#include "commandline/CommandLine.h"
#include "server/SqlConnection.h"
#include "server/WalCheckpointer.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace velotrix::tools {

namespace {

constexpr int MAX_PORT = 65535;
constexpr int DEFAULT_THREADS = 64;
constexpr int MAX_THREADS = 1024;
constexpr size_t POSTGRES_WRITERS = 4;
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

struct ServeOptions {
    std::string db;
    std::string keyPath;
    Listen listen;
    int threads = DEFAULT_THREADS;
    std::optional<std::string> certificate;
    std::optional<std::string> privateKey;
    std::optional<std::string> customizationDir;
    bool demoPages = false;
};

// The options of serve; nullopt with exitCode set after a usage error.
std::optional<ServeOptions> parseServeOptions(const std::vector<std::string>& args, int& exitCode) {
    std::string error;
    std::vector<std::string> words = args;
    ServeOptions options;
    options.demoPages = takeFlag(words, "--demo-pages");
    std::optional<CommandLine> line = CommandLine::parse(
        words,
        {"db", "master-key", "listen", "https-cert", "https-key", "threads", "customization-dir"},
        error);
    auto refused = [&exitCode](const std::string& message) {
        exitCode = usageError(message);
        return std::nullopt;
    };
    if (!line) {
        return refused(error);
    }
    if (!line->positionals().empty()) {
        return refused("serve takes no arguments besides its options");
    }
    std::optional<std::string> db = line->option("db");
    std::optional<std::string> keyPath = line->option("master-key");
    if (!db || !keyPath) {
        return refused("serve needs --db URL and --master-key FILE");
    }
    options.db = *db;
    options.keyPath = *keyPath;
    std::optional<Listen> listen = parseListen(line->option("listen").value_or("127.0.0.1:8480"));
    if (!listen) {
        return refused("--listen needs HOST:PORT (port 0 picks a free one)");
    }
    options.listen = *listen;
    if (std::optional<std::string> text = line->option("threads")) {
        std::optional<int> value = parseInt(*text);
        if (!value || *value < 1 || *value > MAX_THREADS) {
            return refused("--threads must be 1 to 1024");
        }
        options.threads = *value;
    }
    options.certificate = line->option("https-cert");
    options.privateKey = line->option("https-key");
    if (options.certificate.has_value() != options.privateKey.has_value()) {
        return refused("--https-cert and --https-key go together");
    }
    options.customizationDir = line->option("customization-dir");
    return options;
}

// Every thread, the commit queue's and the server's included, leaves SIGINT and SIGTERM to
// sigwait: a thread started before the mask would let a second SIGTERM end the process
// while it finishes the requests in flight.
sigset_t blockStopSignals() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    return stopSignals;
}

// The HTTP or HTTPS server with its limits; nullptr with error set for an unusable
// certificate.
std::unique_ptr<httplib::Server> makeHttpServer(const ServeOptions& options, std::string& error) {
    std::unique_ptr<httplib::Server> server;
    if (options.certificate) {
        server = std::make_unique<httplib::SSLServer>(options.certificate->c_str(),
                                                      options.privateKey->c_str());
        if (!server->is_valid()) {
            error = "cannot use the certificate " + *options.certificate + " with the key " +
                    *options.privateKey;
            return nullptr;
        }
    } else {
        server = std::make_unique<httplib::Server>();
    }
    // One thread per open connection: a keep-alive client holds its thread between requests.
    server->new_task_queue = [threads = options.threads] {
        return new httplib::ThreadPool(static_cast<size_t>(threads));
    };
    server->set_payload_max_length(MAX_BODY);
    // Headers and body leave in separate writes: without this, delayed acknowledgements hold
    // every answer back by tens of milliseconds.
    server->set_tcp_nodelay(true);
    server->set_keep_alive_max_count(KEEP_ALIVE_REQUESTS);
    server->set_keep_alive_timeout(2);
    return server;
}

// Binds to the address; the port bound (the chosen one for port 0) or -1.
int bindServer(httplib::Server& server, const Listen& listen) {
    // The library's default adds SO_REUSEPORT, with which a second server on a busy port
    // would start and share it; SO_REUSEADDR alone still allows a quick restart.
    socket_t listening = INVALID_SOCKET;
    server.set_socket_options([&listening](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = sock;
    });
    int port = listen.port;
    if (port == 0) {
        port = server.bind_to_any_port(listen.host);
    } else if (!server.bind_to_port(listen.host, port)) {
        port = -1;
    }
    // The library listens with a backlog of 5: a burst of new clients would wait for SYN
    // retries. Listening again on the bound socket widens it.
    if (port >= 0 && listening != INVALID_SOCKET) {
        ::listen(listening, SOMAXCONN);
    }
    return port;
}

// Serves until SIGINT or SIGTERM, then stops accepting; the requests in flight finish (and
// commit) before it returns.
int serveUntilStopped(httplib::Server& server, const sigset_t& stopSignals) {
    std::atomic<bool> stopping{false};
    std::atomic<bool> listenFailed{false};
    std::thread listener([&] {
        if (!server.listen_after_bind() && !stopping) {
            listenFailed = true;
            kill(getpid(), SIGTERM); // to the process, so that the sigwait below returns
        }
    });
    int signal = 0;
    sigwait(&stopSignals, &signal);
    stopping = true;
    server.stop();
    listener.join();
    return listenFailed ? failure("the server stopped listening") : EXIT_DONE;
}

} // namespace

int runServe(const std::vector<std::string>& args) {
    int exitCode = EXIT_DONE;
    std::optional<ServeOptions> options = parseServeOptions(args, exitCode);
    if (!options) {
        return exitCode;
    }
    std::optional<server::MasterKey> key = loadMasterKey(options->keyPath);
    if (!key) {
        return EXIT_FAILED;
    }
    std::optional<OpenedDatabase> opened = openTokenDatabase(options->db);
    if (!opened) {
        return EXIT_FAILED;
    }
    opened->database.reset();
    ConnectionPool pool(options->db);
    ServeContext context(pool, *key, opened->type);
    context.customizationDir = options->customizationDir;
    context.demoPages = options->demoPages;
    const sigset_t stopSignals = blockStopSignals();

    std::string error;
    const std::optional<std::string> sqlitePath = server::sqlitePathOf(options->db);
    const bool sqlite = sqlitePath.has_value();
    // SQLite's log is copied into the database file by a thread of its own, not inside the
    // commits that requests wait for.
    std::unique_ptr<server::WalCheckpointer> checkpointer;
    if (sqlite) {
        checkpointer = server::WalCheckpointer::start(*sqlitePath, error);
        if (!checkpointer) {
            return failure(error);
        }
    }

    // Concurrent verifications share commits: the disk flushes once per batch, and on
    // PostgreSQL a batch is one round trip instead of one per request. SQLite has one writer
    // at a time; PostgreSQL works on the batches of several connections at once.
    server::CommitQueue commits(
        [url = options->db](std::string& openError) {
            return server::TokenDatabase::open(url, openError);
        },
        sqlite ? 1 : POSTGRES_WRITERS);
    context.commits = &commits;
    std::unique_ptr<httplib::Server> server = makeHttpServer(*options, error);
    if (!server || !installRoutes(*server, context, error)) {
        return failure(error);
    }
    const int port = bindServer(*server, options->listen);
    if (port < 0) {
        return failure("cannot listen on " + options->listen.host + " port " +
                       std::to_string(options->listen.port));
    }
    printValue("scheme", options->certificate ? "https" : "http");
    printValue("address", options->listen.host);
    printValue("port", std::to_string(port));
    printValue("ready", "yes");
    std::fflush(stdout);
    return serveUntilStopped(*server, stopSignals);
}

} // namespace velotrix::tools
