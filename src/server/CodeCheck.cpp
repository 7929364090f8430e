/*
 * Decides whether a one-time password or signature fits a token, and finds a drifted token again
 * from two codes in a row. Both paths derive the moving factors from the token's vector and go
 * through search, which asks the verifier for one range of counters and times. The stored counter
 * is the next one expected, and drift is the token clock's offset in steps. Neither path stores
 * anything: the caller gets the changed state in the decision's next.
 */
#include "server/CodeCheck.h"

#include "params.h"
#include "provider/ProviderCodes.h"
#include "provider/ResponseVerifier.h"

#include <algorithm>

namespace velotrix::server {

namespace {

struct Factors {
    bool event = false;
    int32_t step = 0; // seconds; 0 without time
};

Factors factorsOf(const provider::Vector& sv, int application) {
    vtkc::AlgorithmParams params = vtkc::derive_params(sv.data(), application);
    return {(params.flags & vtkc::EVENT_USED) != 0, provider::timeStepSeconds(params.flags)};
}

// The engine's clock is 32-bit; it wraps the same way on both sides.
int32_t engineTime(int64_t time) {
    // For example 2147483648 becomes -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(time));
}

// Tries counterWindow counters from storedCounter on, at times around centre. A match returns the
// counter after the one that fitted, so callers can store it or search on from it directly.
provider::VerifyResult search(const provider::Vector& sv, const provider::Secret& secret,
                              const CodeInput& input, int64_t centre, int timeWindow,
                              int64_t storedCounter, int counterWindow) {
    provider::VerifyRequest request;
    request.sv = sv;
    request.tokenSecret = secret;
    request.application = input.application;
    // Data fields are passed on for application 2 only; for the others the request keeps its
    // default fields.
    if (input.application == 2) {
        request.fields = input.fields;
    }
    request.response = input.code;
    request.now = engineTime(centre);
    request.timeWindow = timeWindow;
    request.storedCounter = static_cast<uint32_t>(storedCounter);
    request.counterWindow = counterWindow;
    return provider::verifyResponse(request);
}

} // namespace

// Rounds down, also below zero, so that steps stay evenly long: with step 30, time 59 is in step 1
// and time -1 in step -1, where plain division would give 0.
int64_t stepIndex(int64_t time, int32_t step) {
    if (step <= 0) {
        return 0;
    }
    int64_t index = time / step;
    return time % step < 0 ? index - 1 : index;
}

CodeDecision checkCode(const provider::Vector& sv, const provider::Secret& secret,
                       const TokenType& type, const ApplicationState& state,
                       const CodeInput& input) {
    CodeDecision decision;
    decision.next = state;
    const Factors factors = factorsOf(sv, input.application);
    decision.movingFactor = factors.event || factors.step != 0;
    const int timeWindow = factors.step != 0 ? type.timeWindow : 0;
    // The window is centred on the token's own clock as last seen: a drift of -2 with 30-second
    // steps searches around 60 seconds before now.
    const int64_t centre = input.now + state.drift * factors.step;

    provider::VerifyResult forward = search(sv, secret, input, centre, timeWindow, state.counter,
                                            factors.event ? type.counterWindow : 1);
    // A negative code is an engine error, not a mismatch, so it is passed up with the state
    // unchanged and no search for a replay.
    if (forward.code < 0) {
        decision.engineCode = forward.code;
        return decision;
    }
    if (forward.code == provider::PROVIDER_OK) {
        // The match is relative to the shifted centre, so the stored drift is added back: drift -2
        // and offset 1 give -1, and if now is in step 33 the code belongs to step 32.
        const int64_t step = state.drift + forward.stepOffset;
        const int64_t index = stepIndex(input.now, factors.step) + step;
        // Without a counter, each step is good for one code, so the same step again is a replay.
        // With one, several codes may share a step because the counter tells them apart, and only
        // an earlier step is refused.
        const bool earlierStep = factors.step != 0 && state.step &&
                                 (factors.event ? index < *state.step : index <= *state.step);
        decision.counter = factors.event ? forward.counter : 0;
        decision.stepOffset = factors.step != 0 ? step : 0;
        if (earlierStep) {
            decision.verdict = CodeVerdict::Replay;
            return decision;
        }
        decision.verdict = CodeVerdict::Accepted;
        if (factors.event) {
            decision.next.counter = forward.counter;
        }
        if (factors.step != 0) {
            decision.next.step = index;
            decision.next.drift = step;
        }
        return decision;
    }
    // Not ahead of the token's counter: a code of an accepted counter is a replay.
    if (factors.event && state.counter > 0) {
        // Looks at the counters just below the expected one: counter 50 and window 10 search 40 to
        // 49. With counter 3 the range shrinks to 0 to 2 and never starts below zero.
        const int back = static_cast<int>(std::min<int64_t>(state.counter, type.counterWindow));
        provider::VerifyResult behind =
            search(sv, secret, input, centre, timeWindow, state.counter - back, back);
        if (behind.code == provider::PROVIDER_OK) {
            decision.verdict = CodeVerdict::Replay;
            decision.counter = behind.counter;
            return decision;
        }
    }
    decision.verdict = CodeVerdict::NoMatch;
    return decision;
}

// Both codes must fit consecutively, which makes a chance match in the wide search much less
// likely. Only application 1 is used; state itself is left alone, and found stays unset when no
// pair fits.
ResyncDecision resyncCodes(const provider::Vector& sv, const provider::Secret& secret,
                           const ApplicationState& state, const std::string& code1,
                           const std::string& code2, int64_t now) {
    ResyncDecision decision;
    const Factors factors = factorsOf(sv, 1);
    const int counterWindow = factors.event ? RESYNC_COUNTERS : 1;
    // Whole steps on each side of now; 0 for a token without time, which leaves a single pass at
    // now.
    const int64_t steps = factors.step != 0 ? RESYNC_SECONDS / factors.step : 0;
    CodeInput first{1, code1, {}, now};
    CodeInput second{1, code2, {}, now};
    // Nearest times first: 0, -1, +1, ...
    for (int64_t n = 0; n <= 2 * steps; ++n) {
        const int64_t offset = n % 2 == 1 ? -(n + 1) / 2 : n / 2;
        const int64_t time = now + offset * factors.step;
        int64_t from = state.counter;
        // The end stays fixed while from moves up: counter 10 and a window of 100 end at 110, so a
        // chance match at 14 leaves 15 to 109 to try.
        const int64_t last = state.counter + counterWindow;
        while (from < last) {
            // The time window is 0 because the outer loop already walks the steps one by one.
            provider::VerifyResult one =
                search(sv, secret, first, time, 0, from, static_cast<int>(last - from));
            if (one.code != provider::PROVIDER_OK) {
                break;
            }
            // The second code: the next counter, at the same step or the next one (time
            // tokens: the next step).
            for (int nextStep = factors.event ? 0 : 1; nextStep <= 1 && factors.step != 0;
                 ++nextStep) {
                provider::VerifyResult two =
                    search(sv, secret, second, time + nextStep * factors.step, 0,
                           factors.event ? one.counter : from, 1);
                if (two.code == provider::PROVIDER_OK) {
                    decision.found = true;
                    decision.next = state;
                    decision.next.counter = factors.event ? two.counter : state.counter;
                    decision.next.drift = offset + nextStep;
                    // Numbered as in checkCode, so a time-only token's second code already counts
                    // as used and only later steps are accepted.
                    decision.next.step = stepIndex(now, factors.step) + offset + nextStep;
                    return decision;
                }
            }
            if (factors.step == 0) {
                provider::VerifyResult two = search(sv, secret, second, time, 0, one.counter, 1);
                if (two.code == provider::PROVIDER_OK) {
                    decision.found = true;
                    decision.next = state;
                    decision.next.counter = two.counter;
                    return decision;
                }
            }
            // Without a counter there is nothing further to try at this time, so the next offset
            // follows.
            if (!factors.event) {
                break;
            }
            // Without moving on, the same first code would match again and the loop would not end.
            from = one.counter; // go on above the counter that matched by chance
        }
        if (factors.step == 0) {
            break;
        }
    }
    return decision;
}

} // namespace velotrix::server
