/*
 * Checks one response of a token and prints whether and where it matched. The positionals and
 * options are validated one by one into a request, and the first bad one ends the command with a
 * usage error. Only a complete request reaches the verifier, whose result is printed as name=value
 * lines. A response that does not match is a result and not an error, so the exit code is 0 then
 * too.
 */
#include "Commands.h"
#include "Output.h"
#include "commandline/CommandLine.h"
#include "provider/Hex.h"
#include "provider/ProviderCodes.h"
#include "provider/ResponseVerifier.h"

#include <chrono>

namespace velotrix::tools {

namespace {

constexpr int DEFAULT_TIME_WINDOW = 2;
constexpr int DEFAULT_COUNTER_WINDOW = 10;
constexpr size_t FIXED_POSITIONALS = 4; // SV SECRET APP RESPONSE
constexpr size_t MAX_FIELDS = 8;

// Returns the 32-bit type that --now is parsed into, so both sources fit the same request field.
int32_t systemNow() {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return static_cast<int32_t>(seconds.count());
}

} // namespace

int runVerify(const std::vector<std::string>& args) {
    std::string error;
    std::optional<CommandLine> line = CommandLine::parse(
        args, {"host", "shift", "now", "window", "counter", "counter-window"}, error);
    if (!line) {
        return usageError(error);
    }
    const std::vector<std::string>& positionals = line->positionals();
    // Allows 4 to 12 positionals; the fixed indexes 0 to 3 below rely on the lower bound.
    if (positionals.size() < FIXED_POSITIONALS ||
        positionals.size() > FIXED_POSITIONALS + MAX_FIELDS) {
        return usageError("verify needs SV SECRET APP RESPONSE and at most 8 data fields");
    }

    provider::VerifyRequest request;
    std::optional<provider::Vector> sv = provider::vectorFromText(positionals[0]);
    if (!sv) {
        return usageError("SV must be 112 hexadecimal digits");
    }
    request.sv = *sv;
    // 16 is the number of bytes, hence the 32 digits in the message.
    std::optional<provider::Secret> secret = provider::fixedFromHex<16>(positionals[1]);
    if (!secret) {
        return usageError("SECRET must be 32 hexadecimal digits");
    }
    request.tokenSecret = *secret;
    if (positionals[2] != "1" && positionals[2] != "2") {
        return usageError("APP must be 1 or 2");
    }
    request.application = positionals[2] == "1" ? 1 : 2;
    request.response = positionals[3];
    // Everything after RESPONSE is a data field in the order given; with exactly four positionals
    // the range is empty.
    request.fields.assign(positionals.begin() + FIXED_POSITIONALS, positionals.end());
    if (request.application == 1 && !request.fields.empty()) {
        return usageError("application 1 takes no data fields");
    }
    request.host = line->option("host");

    // The defaults are given as text so that they pass through the same parser as a typed value.
    std::optional<int32_t> shift = parseInt32(line->option("shift").value_or("0"));
    // A malformed --now yields nullopt and is rejected below; it does not fall back to the clock.
    std::optional<int32_t> now =
        line->option("now") ? parseInt32(*line->option("now")) : systemNow();
    std::optional<int> window =
        parseInt(line->option("window").value_or(std::to_string(DEFAULT_TIME_WINDOW)));
    std::optional<uint32_t> counter = parseUint32(line->option("counter").value_or("0"));
    std::optional<int> counterWindow =
        parseInt(line->option("counter-window").value_or(std::to_string(DEFAULT_COUNTER_WINDOW)));
    if (!shift || !now) {
        return usageError("--shift and --now need a signed 32-bit number of seconds");
    }
    // Negative windows are refused. A window of 0 is valid and tries only the current time step;
    // the default of 2 tries the five steps from -2 to 2.
    if (!window || *window < 0 || !counterWindow || *counterWindow < 0) {
        return usageError("--window and --counter-window need a number of 0 or more");
    }
    if (!counter) {
        return usageError("--counter needs an unsigned 32-bit number");
    }
    request.timeShift = *shift;
    request.now = *now;
    request.timeWindow = *window;
    request.storedCounter = *counter;
    request.counterWindow = *counterWindow;

    provider::VerifyResult result = provider::verifyResponse(request);
    bool matched = result.code == provider::PROVIDER_OK;
    printValue("result", result.code);
    // Blank without a match, so that a caller does not store a counter from a failed check.
    printValue("step", matched ? std::to_string(result.stepOffset) : std::string());
    printValue("counter", matched ? std::to_string(result.counter) : std::string());
    return EXIT_RAN;
}

} // namespace velotrix::tools
