// The verification rules on one token's state, without the database: which counter and time
// step a code belongs to, whether it is a replay, and the state to store when it is accepted.
#pragma once

#include "provider/Types.h"
#include "server/Records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velotrix::server {

enum class CodeVerdict { Accepted, NoMatch, Replay };

struct CodeInput {
    int application = 1; // 1 one-time password, 2 signature over fields
    std::string code;
    std::vector<std::string> fields; // application 2 only
    int64_t now = 0;                 // the server's UTC time, seconds since 1970
};

struct CodeDecision {
    CodeVerdict verdict = CodeVerdict::NoMatch;
    ApplicationState next;    // the application's state to store when accepted
    uint32_t counter = 0;     // the event counter of the code (0 when the application has none)
    int64_t stepOffset = 0;   // time steps between the code's time and the server's clock
    bool movingFactor = true; // false: the application uses neither counter nor time
    int engineCode = 0;       // the verifier's code when the engine refused the input
};

// Event applications: the first counter in (last, last + counterWindow] whose code matches
// is accepted; a code of a counter in (last - counterWindow, last] is a replay. Time
// applications: steps within timeWindow of the drift; a step at or below the last accepted
// one is a replay, and the drift follows the accepted step. Both: a counter at or below the
// last is a replay, and so is an earlier time step than the last (the same step with a
// higher counter is a second code the token computed within one step).
CodeDecision checkCode(const provider::Vector& sv, const provider::Secret& secret,
                       const TokenType& type, const ApplicationState& state,
                       const CodeInput& input);

// Re-anchoring from two consecutive codes of application 1: searched over 1,000 counters
// above the last accepted one and 24 hours either side of the server's clock (nearest
// times first). found false when no pair matches.
struct ResyncDecision {
    bool found = false;
    ApplicationState next;
};
constexpr int RESYNC_COUNTERS = 1000;
constexpr int64_t RESYNC_SECONDS = 24 * 60 * 60;
ResyncDecision resyncCodes(const provider::Vector& sv, const provider::Secret& secret,
                           const ApplicationState& state, const std::string& code1,
                           const std::string& code2, int64_t now);

// The time step index of a UTC time for an application with this step length (floor).
int64_t stepIndex(int64_t time, int32_t step);

} // namespace velotrix::server
