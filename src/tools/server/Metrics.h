// The serving process's counters in the Prometheus text format: requests by route and
// status, verification results by reason, and a histogram of verification latency.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace velotrix::tools {

enum class Route { Verify, Activate, Time, Profile, Health, Metrics, Page, Other, Count };

class Metrics {
public:
    void countRequest(Route route, int status);
    // reason: a verdict name of the verification ("accepted", "no-match", ...).
    void countVerification(const std::string& reason, double seconds);
    std::string text() const;

private:
    static constexpr std::array<int, 9> STATUSES = {200, 400, 401, 404, 405, 413, 500, 503, 0};
    static constexpr std::array<const char*, 7> REASONS = {
        "accepted", "no-match", "replay", "locked", "disabled", "unknown-serial", "failed"};
    static constexpr std::array<double, 12> BUCKETS = {0.0005, 0.001, 0.002, 0.005, 0.01, 0.02,
                                                       0.05,   0.1,   0.2,   0.5,   1.0,  5.0};

    std::array<std::array<std::atomic<uint64_t>, STATUSES.size()>,
               static_cast<size_t>(Route::Count)>
        m_requests{};
    std::array<std::atomic<uint64_t>, REASONS.size()> m_results{};
    std::array<std::atomic<uint64_t>, BUCKETS.size() + 1> m_buckets{};
    std::atomic<uint64_t> m_latencyMicros{0};
};

} // namespace velotrix::tools
