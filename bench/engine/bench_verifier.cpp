// The provider's verification over a window of event counters against liboath's
// oath_hotp_validate, a public standard-HOTP library used here only as a yardstick. The token
// type is the OATH-style one a provider would ship: HMAC-SHA-1 over the event counter, six
// decimal digits (the decimal output encoding, so the response is HOTP of the 20-byte key
// 00 00 00 00 || token secret). The response matches at the last candidate of the window, so
// every candidate is computed; per_candidate is the time of one.
//
// Run pinned to one core, e.g.
//   taskset -c 2 bench_verifier --benchmark_repetitions=9 --benchmark_report_aggregates_only=true

#include "provider/ResponseVerifier.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <liboath/oath.h>
#include <string>

namespace {

using velotrix::provider::Secret;
using velotrix::provider::VerifyRequest;
using velotrix::provider::VerifyResult;

constexpr uint32_t OATH_EVENT = 0x04006000; // OATH_USED | EVENT_USED | IV_L_USED
constexpr uint32_t STORED_COUNTER = 1000;

Secret tokenSecret() {
    Secret secret{};
    for (size_t i = 0; i < secret.size(); ++i) {
        secret[i] = static_cast<uint8_t>(0x3C + 17 * i);
    }
    return secret;
}

// The key the token's HMAC uses: four zero bytes, then the token secret.
std::string hmacKey() {
    std::string key(4, '\0');
    for (uint8_t byte : tokenSecret()) {
        key.push_back(static_cast<char>(byte));
    }
    return key;
}

std::string hotp(uint64_t counter) {
    char otp[16] = {};
    const std::string key = hmacKey();
    if (oath_hotp_generate(key.data(), key.size(), counter, 6, false, OATH_HOTP_DYNAMIC_TRUNCATION,
                           otp) != OATH_OK) {
        std::fprintf(stderr, "liboath could not compute the HOTP value\n");
        std::exit(1);
    }
    return otp;
}

VerifyRequest oathRequest(int window) {
    VerifyRequest request;
    auto& sv = request.sv;
    sv[0] = 0x38;
    sv[1] = 3;
    sv[31] = static_cast<uint8_t>(OATH_EVENT >> 24);
    sv[32] = static_cast<uint8_t>(OATH_EVENT >> 16);
    sv[33] = static_cast<uint8_t>(OATH_EVENT >> 8);
    sv[34] = static_cast<uint8_t>(OATH_EVENT);
    sv[36] = 0x06; // six characters, no host code
    sv[38] = 1;
    sv[39] = 2; // decimal output
    request.tokenSecret = tokenSecret();
    request.application = 1;
    request.storedCounter = STORED_COUNTER;
    request.counterWindow = window;
    // The pipeline uses the stored counter plus one: the last candidate is stored + window.
    request.response = hotp(STORED_COUNTER + static_cast<uint64_t>(window));
    return request;
}

void setCandidates(benchmark::State& state, int candidates) {
    state.counters["per_candidate"] = benchmark::Counter(
        candidates, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Verify_Ours(benchmark::State& state) {
    const int window = static_cast<int>(state.range(0));
    const VerifyRequest request = oathRequest(window);
    const VerifyResult check = velotrix::provider::verifyResponse(request);
    if (check.code != 0 || check.counter != STORED_COUNTER + static_cast<uint32_t>(window)) {
        state.SkipWithError("the verifier does not find the HOTP value at the last candidate");
        return;
    }
    for (auto _ : state) {
        VerifyResult result = velotrix::provider::verifyResponse(request);
        benchmark::DoNotOptimize(result);
    }
    setCandidates(state, window);
}

// The same candidates: oath_hotp_validate tries start ... start + window.
void Verify_Liboath(benchmark::State& state) {
    const int window = static_cast<int>(state.range(0));
    const std::string key = hmacKey();
    const uint64_t start = STORED_COUNTER + 1;
    const size_t lastOffset = static_cast<size_t>(window) - 1;
    const std::string otp = hotp(start + lastOffset);
    if (oath_hotp_validate(key.data(), key.size(), start, lastOffset, otp.c_str()) !=
        static_cast<int>(lastOffset)) {
        state.SkipWithError("liboath does not find the HOTP value at the last candidate");
        return;
    }
    for (auto _ : state) {
        int position = oath_hotp_validate(key.data(), key.size(), start, lastOffset, otp.c_str());
        benchmark::DoNotOptimize(position);
    }
    setCandidates(state, window);
}

} // namespace

BENCHMARK(Verify_Ours)->Arg(100)->Arg(10000);
BENCHMARK(Verify_Liboath)->Arg(100)->Arg(10000);

int main(int argc, char** argv) {
    oath_init();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    oath_done();
    return 0;
}
