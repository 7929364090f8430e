/*
 * Counts requests and verifications in atomic counters and renders them as one text for a scrape.
 * The count methods only add, so request threads can call them at once without a lock, and text()
 * may run at the same time. It loads one counter after another, so its output can mix values from
 * slightly different moments. The totals live in the object and start at zero with it.
 */
#include "Metrics.h"

#include <cstdio>

namespace velotrix::tools {

namespace {

// Indexed by the value of Route, so the order must follow the enum. A route added without a name
// here would leave a null pointer, which text() would append.
constexpr std::array<const char*, static_cast<size_t>(Route::Count)> ROUTE_NAMES = {
    "verify", "activate", "time", "profile", "healthz", "metrics", "page", "other"};

// %g drops trailing zeros, so the bounds 0.0005 and 5.0 print as 0.0005 and 5.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

void Metrics::countRequest(Route route, int status) {
    // A status that is not listed, such as 302, stays in this last column. The loop skips the
    // column's own entry, the placeholder 0.
    size_t column = STATUSES.size() - 1; // "other"
    for (size_t i = 0; i + 1 < STATUSES.size(); ++i) {
        if (STATUSES[i] == status) {
            column = i;
        }
    }
    m_requests[static_cast<size_t>(route)][column].fetch_add(1, std::memory_order_relaxed);
}

void Metrics::countVerification(const std::string& reason, double seconds) {
    for (size_t i = 0; i < REASONS.size(); ++i) {
        if (reason == REASONS[i]) {
            m_results[i].fetch_add(1, std::memory_order_relaxed);
        }
    }
    // Stops at the first bound that is not below the time: 0.003 s passes 0.0005, 0.001 and 0.002
    // and lands in bucket 3 (0.005). Above 5 s the index is 12, the extra slot.
    size_t bucket = 0;
    while (bucket < BUCKETS.size() && seconds > BUCKETS[bucket]) {
        ++bucket;
    }
    m_buckets[bucket].fetch_add(1, std::memory_order_relaxed);
    m_latencyMicros.fetch_add(static_cast<uint64_t>(seconds * 1e6), std::memory_order_relaxed);
}

std::string Metrics::text() const {
    std::string out = "# HELP velotrix_requests_total HTTP requests by route and status.\n"
                      "# TYPE velotrix_requests_total counter\n";
    for (size_t r = 0; r < ROUTE_NAMES.size(); ++r) {
        for (size_t s = 0; s < STATUSES.size(); ++s) {
            const uint64_t count = m_requests[r][s].load(std::memory_order_relaxed);
            // Pairs that never occurred are left out; results and buckets below are printed even
            // at zero.
            if (count == 0) {
                continue;
            }
            out += std::string("velotrix_requests_total{route=\"") + ROUTE_NAMES[r] +
                   "\",status=\"" + (STATUSES[s] != 0 ? std::to_string(STATUSES[s]) : "other") +
                   "\"} " + std::to_string(count) + "\n";
        }
    }
    out += "# HELP velotrix_verify_results_total Verifications by result.\n"
           "# TYPE velotrix_verify_results_total counter\n";
    for (size_t i = 0; i < REASONS.size(); ++i) {
        out += std::string("velotrix_verify_results_total{result=\"") + REASONS[i] + "\"} " +
               std::to_string(m_results[i].load(std::memory_order_relaxed)) + "\n";
    }
    out += "# HELP velotrix_verify_duration_seconds Time to answer a verification.\n"
           "# TYPE velotrix_verify_duration_seconds histogram\n";
    // Each slot holds only its own range, while the format wants running totals: slots 2, 0, 1
    // print as 2, 2, 3.
    uint64_t cumulative = 0;
    for (size_t i = 0; i <= BUCKETS.size(); ++i) {
        cumulative += m_buckets[i].load(std::memory_order_relaxed);
        out += "velotrix_verify_duration_seconds_bucket{le=\"" +
               (i < BUCKETS.size() ? number(BUCKETS[i]) : std::string("+Inf")) + "\"} " +
               std::to_string(cumulative) + "\n";
    }
    out += "velotrix_verify_duration_seconds_sum " +
           number(static_cast<double>(m_latencyMicros.load(std::memory_order_relaxed)) / 1e6) +
           "\n";
    // Reuses the running total, so the count equals the +Inf bucket even while verifications are
    // being added.
    out += "velotrix_verify_duration_seconds_count " + std::to_string(cumulative) + "\n";
    return out;
}

} // namespace velotrix::tools
