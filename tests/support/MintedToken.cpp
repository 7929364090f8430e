/*
 * Mints repeatable test tokens and checks their responses against the provider library. Both mint
 * functions build the static vector first and derive the token from it with the same fixed
 * entropy, so equal arguments give equal tokens. FixedEngineClock pins the engine to one moment,
 * and providerVerify() uses that same moment, so a response has to be computed while such an
 * object exists.
 */
#include "MintedToken.h"

#include "provider/DemoToken.h"
#include "provider/Hex.h"
#include "provider/OfflineMinter.h"
#include "provider/OnlineMinter.h"
#include "provider/ResponseVerifier.h"

#include <gtest/gtest.h>
#include <vtkc/vtkc.h>

namespace velotrix::testing {

namespace {

constexpr provider::MintingEntropy fixedEntropy = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                                   0x0F, 0x1E, 0x2D, 0x3C, 0x4B, 0x5A, 0x69, 0x78};

// 2026-03-14 15:09:26 UTC.
void fixedReading(VTKC_ClockReading* now) {
    *now = VTKC_ClockReading{2026, 3, 14, 15, 9, 26};
}

// EXPECT_EQ records a failure without stopping, so the vector is returned, and minting goes on
// with it, even when the build reports an error.
provider::Vector builtVector(const provider::StaticVectorParams& params) {
    const provider::BuiltStaticVector built = provider::buildStaticVector(params);
    EXPECT_EQ(built.code, 0) << "the test token type does not validate";
    return built.sv;
}

} // namespace

provider::StaticVectorParams demoParams() {
    return provider::demoTokenParams();
}

MintedToken mintOfflineToken(const provider::StaticVectorParams& params,
                             const std::string& serial) {
    MintedToken token;
    token.sv = builtVector(params);
    const provider::OfflineActivation minted =
        provider::mintOfflineActivation(token.sv, serial, fixedEntropy);
    EXPECT_EQ(minted.code, 0) << "minting failed";
    token.secret = minted.tokenSecret;
    token.svText = QString::fromStdString(minted.svText);
    token.serial = QString::fromStdString(minted.serial);
    token.code1 = QString::fromStdString(minted.code1);
    token.code2 = QString::fromStdString(minted.code2);
    return token;
}

MintedOnlineToken mintOnlineToken(const provider::StaticVectorParams& params,
                                  const std::string& serial,
                                  const std::string& activationPassword) {
    MintedOnlineToken token;
    token.sv = builtVector(params);
    const provider::OnlineActivation minted =
        provider::mintOnlineActivation(token.sv, serial, activationPassword, fixedEntropy);
    EXPECT_EQ(minted.code, 0) << "minting failed";
    token.secret = minted.tokenSecret;
    token.activationData = QString::fromStdString(minted.activationData);
    return token;
}

// The clock is set for the library, not for this object. The destructor passes null and does not
// put back an earlier clock, so lifetimes should not overlap: the first object destroyed takes the
// fixed time from both.
FixedEngineClock::FixedEngineClock() {
    VTKC_SetClock(fixedReading);
}

FixedEngineClock::~FixedEngineClock() {
    VTKC_SetClock(nullptr);
}

// Calls fixedReading() directly, so it works without an object; the reading comes to 1773500966.
int32_t FixedEngineClock::now() {
    VTKC_ClockReading reading{};
    fixedReading(&reading);
    return VTKC_TimeFromReading(&reading);
}

int providerVerify(const provider::Vector& sv, const provider::Secret& secret, int application,
                   const QString& response, int32_t timeShift,
                   const std::vector<std::string>& fields) {
    provider::VerifyRequest request;
    request.sv = sv;
    request.tokenSecret = secret;
    request.application = application;
    request.fields = fields;
    request.response = response.toStdString();
    request.timeShift = timeShift;
    request.now = FixedEngineClock::now();
    // With a zero time window, a clock difference has to come in through timeShift. Each call
    // starts again from stored counter 0, so nothing carries over from one check to the next.
    request.timeWindow = 0;
    request.storedCounter = 0;
    request.counterWindow = 10;
    return provider::verifyResponse(request).code;
}

} // namespace velotrix::testing
