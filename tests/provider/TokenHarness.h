// The token side of the provider tests: a fixed engine clock and a token activated through
// the engine's public operations, producing responses the way the token operations do.
#pragma once

#include "provider/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velotrix::provider::testing {

// Installs an engine clock that reads time (UTC seconds since 1970) until the object ends.
class FixedClock {
public:
    explicit FixedClock(int32_t time);
    ~FixedClock();
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    void set(int32_t time);
};

constexpr const char* TOKEN_PASSWORD = "1234";

// An activated token's records (secrets enciphered under the password key).
struct Token {
    Vector sv{};
    Vector dv{};
};

struct Generated {
    int code = 0;
    std::string response;
    std::string host;
};

// The password check and then VTKC_GenerateResponse (application 1) or
// VTKC_GenerateSignature (application 2, over fields), as the token operations call them.
Generated generate(Token& token, int application, const std::vector<std::string>& fields = {},
                   int32_t timeShift = 0);

// The token secret held by an activated token, deciphered with the key of its password.
Secret storedTokenSecret(const Token& token);

// Offline activation of a fresh token with TOKEN_PASSWORD; returns the engine's code.
int activateOffline(Token& token, const std::string& svText, const std::string& serial,
                    const std::string& code1, const std::string& code2);

} // namespace velotrix::provider::testing
