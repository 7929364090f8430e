/*
 * Issues the demo provider's answer texts and judges codes sent to its pages. Tokens and
 * activation data must be added before they can be found. For a code, the token's stored counter
 * goes into verifyResponse, and the counter that matched is written back, which is how one request
 * affects the next.
 */
#include "provider/DemoService.h"

#include "provider/ProviderCodes.h"
#include "provider/ResponseVerifier.h"

#include <utility>
#include <vector>

namespace velotrix::provider {

namespace {

// Two steps either way give five clock values; with ten counters, a code that uses both is
// compared with at most 5 * 10 = 50 candidates.
constexpr int TIME_WINDOW = 2;
constexpr int COUNTER_WINDOW = 10;
constexpr size_t SERIAL_PREFIX_OFFSET = 2;
constexpr size_t SERIAL_PREFIX_LENGTH = 3;

void appendField(std::string& answer, const std::string& key, std::string_view value) {
    // An empty key means the field has no name in this answer, so it is left out entirely.
    // Otherwise key "rc" and value "0" append "rc=0;".
    if (key.empty()) {
        return;
    }
    answer += key;
    answer += '=';
    answer += value;
    answer += ';';
}

} // namespace

DemoService::DemoService(const Vector& sv, ActivationAnswerKeys activationKeys, std::string timeKey)
    : m_sv(sv), m_activationKeys(std::move(activationKeys)), m_timeKey(std::move(timeKey)) {}

void DemoService::addToken(const std::string& serialNumber, const Secret& tokenSecret) {
    std::lock_guard lock(m_mutex);
    // Replacing a token also sets both of its counters back to zero.
    m_tokens[serialNumber] = IssuedToken{tokenSecret, {}};
}

void DemoService::addActivation(const std::string& identifier, const std::string& activationData) {
    m_activations[identifier] = activationData;
}

std::string DemoService::activationAnswer(std::string_view identifier, int64_t serverTime) const {
    std::string answer;
    auto found = m_activations.find(identifier);
    if (found == m_activations.end()) {
        appendField(answer, m_activationKeys.returnCode, UNKNOWN_IDENTIFIER_CODE);
        appendField(answer, m_activationKeys.message, "Unknown identifier.");
        return answer;
    }
    appendField(answer, m_activationKeys.returnCode, "0");
    appendField(answer, m_activationKeys.message, "Activation data issued.");
    appendField(answer, m_activationKeys.serverTime, std::to_string(serverTime));
    appendField(answer, m_activationKeys.xfad, found->second);
    return answer;
}

std::string DemoService::timeAnswer(int64_t serverTime) const {
    std::string answer;
    appendField(answer, m_timeKey, std::to_string(serverTime));
    return answer;
}

PageVerdict DemoService::checkCode(PageKind kind, const PageRequest& request, int64_t serverTime) {
    PageVerdict verdict;
    if (request.code.empty()) {
        verdict.reason = "no-code";
        return verdict;
    }
    // Held until the end: counter below refers into m_tokens, and reading it, verifying and moving
    // it on must be one step, or two threads could both have the same event code accepted.
    std::lock_guard lock(m_mutex);
    auto token = m_tokens.find(request.serialNumber);
    if (token == m_tokens.end()) {
        verdict.reason = "unknown-serial";
        return verdict;
    }
    VerifyRequest check;
    check.sv = m_sv;
    check.tokenSecret = token->second.tokenSecret;
    check.application = kind == PageKind::EBanking ? 1 : 2;
    // Each application counts on its own, so a login does not use up signature counters.
    uint32_t& counter = token->second.counters[kind == PageKind::EBanking ? 0 : 1];
    if (kind == PageKind::ESignature) {
        // Every field is passed on, empty ones included, so each keeps its position in the signed
        // data.
        check.fields.assign(request.fields.begin(), request.fields.end());
    }
    check.response = request.code;
    // The engine's clock arithmetic is 32-bit; it wraps the same way on both sides.
    check.now = static_cast<int32_t>(static_cast<uint32_t>(serverTime));
    check.timeWindow = TIME_WINDOW;
    check.storedCounter = counter;
    check.counterWindow = COUNTER_WINDOW;
    VerifyResult result = verifyResponse(check);
    // The two early returns leave code at 0, so accepted is what tells the outcome.
    verdict.code = result.code;
    if (result.code == PROVIDER_OK) {
        verdict.accepted = true;
        // With 5 stored, counters 6 to 15 are tried; a match at 8 stores 8, and the next check
        // tries 9 to 18. Without event counting the stored value comes back unchanged.
        counter = result.counter;
    } else {
        verdict.reason = result.code == PROVIDER_NO_MATCH ? "no-match" : "not-computable";
    }
    return verdict;
}

// Gives the key that addToken and checkCode use: prefix "VLX" and digits "1234567" make
// "VLX1234567". The digits are appended unchecked.
std::string serialNumberOf(const Vector& sv, std::string_view serialDigits) {
    std::string serial;
    for (size_t i = 0; i < SERIAL_PREFIX_LENGTH; ++i) {
        serial += static_cast<char>(sv[SERIAL_PREFIX_OFFSET + i]);
    }
    serial += serialDigits;
    return serial;
}

} // namespace velotrix::provider
