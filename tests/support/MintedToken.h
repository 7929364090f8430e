// Tokens for the store, online and screen tests: minted with the provider library, so that the
// codes the token operations compute can be checked by the provider's own verification.
#pragma once

#include "provider/StaticVectorBuilder.h"
#include "provider/Types.h"

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace velotrix::testing {

// The demonstration token: one 20-digit code, MD5 password check with at least 4
// characters, 3 password and 3 activation tries, error action 0 (erase).
provider::StaticVectorParams demoParams();

// Offline activation input of one token of type params, with fixed minting entropy.
struct MintedToken {
    provider::Vector sv{};     // the token type, static secret in clear
    provider::Secret secret{}; // the token secret the activation derives
    QString svText;
    QString serial; // seven digits
    QString code1;
    QString code2; // empty for a one-part code
};
MintedToken mintOfflineToken(const provider::StaticVectorParams& params,
                             const std::string& serial = "1234567");

// Online activation data for the same kind of token, unlocked by activationPassword.
struct MintedOnlineToken {
    provider::Vector sv{};
    provider::Secret secret{};
    QString activationData;
};
MintedOnlineToken mintOnlineToken(const provider::StaticVectorParams& params,
                                  const std::string& serial, const std::string& activationPassword);

// The engine reads this time (UTC seconds since 1970) while the object exists.
class FixedEngineClock {
public:
    FixedEngineClock();
    ~FixedEngineClock();
    FixedEngineClock(const FixedEngineClock&) = delete;
    FixedEngineClock& operator=(const FixedEngineClock&) = delete;

    static int32_t now();
};

// The provider's check of a response of application 1 (no fields) or 2 at the fixed time,
// for a token that adds timeShift to its clock: 0 when it matches.
int providerVerify(const provider::Vector& sv, const provider::Secret& secret, int application,
                   const QString& response, int32_t timeShift,
                   const std::vector<std::string>& fields = {});

} // namespace velotrix::testing
