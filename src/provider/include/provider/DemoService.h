// The answers of the demo provider's servers, without the transport: the activation server's
// field list for an identifier, the time server's field, and the verdict of the E-Banking and
// E-Signature pages on a code, checked against the tokens the service issued. Safe to call
// from several threads at once.
#pragma once

#include "provider/LinkParameters.h"
#include "provider/Types.h"

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace velotrix::provider {

// Names of the fields of the activation server's answer, as the customization names them.
struct ActivationAnswerKeys {
    std::string serverTime;
    std::string xfad;
    std::string returnCode;
    std::string message;
};

// The return code of an answer to an identifier the service does not know.
constexpr const char* UNKNOWN_IDENTIFIER_CODE = "1";

// The verdict of a page on one code.
struct PageVerdict {
    bool accepted = false;
    // Empty when accepted; else "no-code", "unknown-serial", "no-match" or "not-computable"
    // (the token type cannot produce a code for these data fields).
    std::string reason;
    int code = 0; // the verification's result code
};

class DemoService {
public:
    // sv: the type of every token the service issues, static secret in clear.
    DemoService(const Vector& sv, ActivationAnswerKeys activationKeys, std::string timeKey);

    // Makes the token known to the pages. serialNumber: its 10 characters (the SV's prefix
    // and the seven digits). A later token with the same serial number replaces it.
    void addToken(const std::string& serialNumber, const Secret& tokenSecret);

    // The activation data the activation server hands out for identifier (compared exactly).
    void addActivation(const std::string& identifier, const std::string& activationData);

    // "key=value;" fields in the order return code, message, server time and XFAD; for an
    // unknown identifier only the return code UNKNOWN_IDENTIFIER_CODE and a message.
    // serverTime: UTC seconds since 1970.
    std::string activationAnswer(std::string_view identifier, int64_t serverTime) const;

    // The time server's answer: the server-time field.
    std::string timeAnswer(int64_t serverTime) const;

    // Checks the code of a page request against the token with that serial number: a
    // one-time password (E-Banking) or a signature over the request's data fields
    // (E-Signature), within two time steps of serverTime and ten event counters above the
    // last accepted one. An accepted code moves the application's counter on, so a code
    // that counts events is accepted once.
    PageVerdict checkCode(PageKind kind, const PageRequest& request, int64_t serverTime);

private:
    struct IssuedToken {
        Secret tokenSecret{};
        // The last accepted event counter of application 1 and of application 2.
        std::array<uint32_t, 2> counters{};
    };

    Vector m_sv;
    ActivationAnswerKeys m_activationKeys;
    std::string m_timeKey;
    std::map<std::string, std::string, std::less<>> m_activations; // identifier -> XFAD
    mutable std::mutex m_mutex;                                    // guards m_tokens
    std::map<std::string, IssuedToken, std::less<>> m_tokens;      // by serial number
};

// The serial number of a token of type sv: the SV's three prefix characters followed by the
// seven serial digits, as the token shows it.
std::string serialNumberOf(const Vector& sv, std::string_view serialDigits);

} // namespace velotrix::provider
