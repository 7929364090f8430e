// A load generator for velotrix-server on loopback. Each connection is one thread with one
// kept-alive client. Without --rate every connection sends its next request as soon as the
// answer is in (the peak); with --rate R the connections together start R requests a second
// on a fixed schedule, and latency is measured from the scheduled start, so that a slow
// answer is not hidden by the requests it delayed. Prints requests, seconds, rate, errors and
// the latency quantiles as name=value lines.
//
//   server_load --port P[,P2...] --path /healthz|/v1/verify [--key K] [--bodies FILE]
//               [--connections N] [--seconds S] [--rate R]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <httplib.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The defaults give an unpaced run of 64 connections for ten seconds; a rate of 0 means no
// schedule.
struct Options {
    std::vector<int> ports;
    std::string path = "/healthz";
    std::string key;
    std::vector<std::string> bodies;
    int connections = 64;
    double seconds = 10;
    double rate = 0;
};

// Takes the arguments as pairs of name and value, and refuses an unknown name at once.
bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--port") {
            size_t at = 0;
            // For "8080,8081" the first pass takes substr(0, 4) and moves to 5; the second finds
            // no comma, and substr clips the huge length to the end of the text.
            while (at <= value.size()) {
                size_t comma = value.find(',', at);
                options.ports.push_back(std::stoi(value.substr(at, comma - at)));
                if (comma == std::string::npos) {
                    break;
                }
                at = comma + 1;
            }
        } else if (name == "--path") {
            options.path = value;
        } else if (name == "--key") {
            options.key = value;
        } else if (name == "--bodies") {
            std::ifstream in(value);
            std::string line;
            while (std::getline(in, line)) {
                // Blank lines are dropped, so a missing or blank file leaves the list empty and
                // the last check can refuse it.
                if (!line.empty()) {
                    options.bodies.push_back(line);
                }
            }
        } else if (name == "--connections") {
            options.connections = std::stoi(value);
        } else if (name == "--seconds") {
            options.seconds = std::stod(value);
        } else if (name == "--rate") {
            options.rate = std::stod(value);
        } else {
            return false;
        }
    }
    // The threads rely on this: the sizes of ports and bodies are divisors there, and connections
    // is one too.
    return !options.ports.empty() && options.connections > 0 &&
           (options.path != "/v1/verify" || !options.bodies.empty());
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fputs("usage: server_load --port P[,P...] --path PATH [--key K] [--bodies FILE] "
                   "[--connections N] [--seconds S] [--rate R]\n",
                   stderr);
        return 2;
    }
    // The threads share this counter, so it is atomic. Latencies need no lock: each thread appends
    // to its own inner vector, and the outer one keeps its size.
    std::atomic<long> errors{0};
    std::vector<std::vector<double>> latencies(static_cast<size_t>(options.connections));
    // Lies 200 ms ahead so that threads can be created and set up before the first request is due.
    const auto start = Clock::now() + std::chrono::milliseconds(200);
    const auto end = start + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(options.seconds));
    std::vector<std::thread> threads;
    for (int c = 0; c < options.connections; ++c) {
        // The loop changes c, so it is captured by value; the rest is captured by reference and
        // outlives the threads because main joins them.
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1",
                                   options.ports[static_cast<size_t>(c) % options.ports.size()]);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(std::chrono::seconds(30));
            httplib::Headers headers;
            if (!options.key.empty()) {
                headers.emplace("Authorization", "Bearer " + options.key);
            }
            // Each connection has its own share of the bodies, in turn.
            size_t next = static_cast<size_t>(c);
            // Seconds between two requests of one connection: 64 connections at rate 1000 give
            // 0.064. Zero selects the unpaced loop.
            const double interval = options.rate > 0 ? options.connections / options.rate : 0;
            std::vector<double>& mine = latencies[static_cast<size_t>(c)];
            auto scheduled =
                start + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(interval * c / options.connections));
            std::this_thread::sleep_until(start);
            for (long n = 0;; ++n) {
                if (interval > 0) {
                    // Computed afresh from start, so neither rounding nor a late answer shifts
                    // later slots. With the interval 0.064, connection 1 sends its request n = 2
                    // at 0.064 * (2 + 1/64) = 0.129 s.
                    scheduled =
                        start +
                        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                            interval * (static_cast<double>(n) +
                                        static_cast<double>(c) / options.connections)));
                    // Returns at once when the slot has passed, so a delayed connection catches up
                    // back to back and the wait counts as latency.
                    std::this_thread::sleep_until(scheduled);
                } else {
                    scheduled = Clock::now();
                }
                // Tests the scheduled time, so a slot before the end is still sent when it is
                // already late.
                if (scheduled >= end) {
                    break;
                }
                httplib::Result result =
                    options.path == "/v1/verify"
                        ? client.Post(options.path.c_str(), headers,
                                      options.bodies[next % options.bodies.size()],
                                      "application/json")
                        : client.Get(options.path.c_str(), headers);
                // With 64 connections, connection 3 sends bodies 3, 67, 131 and so on, wrapped at
                // the end of the list.
                next += static_cast<size_t>(options.connections);
                // A failed transport has no response, so it is tested before the status. Failed
                // requests also get a latency below.
                if (!result || result->status != 200 ||
                    (options.path == "/v1/verify" &&
                     result->body.find("\"accepted\"") == std::string::npos)) {
                    ++errors;
                }
                mine.push_back(std::chrono::duration<double>(Clock::now() - scheduled).count());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::vector<double> all;
    for (const std::vector<double>& each : latencies) {
        all.insert(all.end(), each.begin(), each.end());
    }
    std::sort(all.begin(), all.end());
    // Needs the sorted list and rounds the index down: for 1000 samples, 0.99 * 999 = 989.01 picks
    // element 989.
    auto quantile = [&all](double q) {
        return all.empty() ? 0.0
                           : all[static_cast<size_t>(q * static_cast<double>(all.size() - 1))];
    };
    // The rate divides by the configured seconds, not the elapsed ones, and counts failed requests
    // too.
    std::printf("requests=%zu\nseconds=%.2f\nrate=%.0f\nerrors=%ld\np50_ms=%.3f\np99_ms=%.3f\n",
                all.size(), options.seconds, static_cast<double>(all.size()) / options.seconds,
                errors.load(), quantile(0.5) * 1000, quantile(0.99) * 1000);
    return 0;
}
