// The server's check of a one-time password or signature: recompute it with the engine's
// own pipeline for every time step and event counter in a window and compare.
#pragma once

#include "provider/Types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velotrix::provider {

struct VerifyRequest {
    Vector sv{};          // the token type; only its parameters are read, not its secret
    Secret tokenSecret{}; // the token secret in clear (as minted)
    int application = 1;  // 1: one-time password; 2: signature over the data fields
    // DTF1..DTF8 (at most 8), used for application 2 as the signature operation does;
    // application 1 takes none, like the one-time-password operation.
    std::vector<std::string> fields;
    std::string response;            // compared without regard to letter case
    std::optional<std::string> host; // compared when given
    int32_t timeShift = 0;           // seconds the token adds to its clock
    int32_t now = 0;                 // the verifier's UTC time, seconds since 1970
    int timeWindow = 0;              // tries now + k * step for k in -timeWindow..timeWindow
    uint32_t storedCounter = 0;      // the last counter value accepted for this token
    int counterWindow = 1;           // tries storedCounter + 1 .. storedCounter + counterWindow
};

struct VerifyResult {
    int code = 0;         // 0 match, PROVIDER_NO_MATCH, or a negative engine or provider code
    int stepOffset = 0;   // k of the matching time (0 when the application uses no time)
    uint32_t counter = 0; // counter of the match, the value to store (storedCounter when the
                          // application counts no events)
};

// Largest number of candidate computations one verification may ask for.
constexpr long long MAX_VERIFY_CANDIDATES = 100000;

// Tries the nearest time steps first (0, -1, +1, -2, ...) and counters in ascending order.
// An engine failure (for example a data field it refuses, or response lengths that do not
// fit the application) is returned as the engine's code: the token cannot have produced a
// response then. Windows that are negative or ask for more than MAX_VERIFY_CANDIDATES
// computations give PROVIDER_ERR_WINDOW.
VerifyResult verifyResponse(const VerifyRequest& request);

// The time step of an application's flag word in seconds: 8 * 2^s for s = TIME_SHIFT, or
// 15 * 2^(s - 8) for OATH with TIME_SHIFT of 8 or more; 36 in date mode (the unit of
// minute and second); 0 when the application uses no time.
int32_t timeStepSeconds(uint32_t flags);

} // namespace velotrix::provider
