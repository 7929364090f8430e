/*
 * Checks verifyResponse against responses that the engine itself generates, so the two must agree
 * on keys, time steps and counters. The fixture mints and activates a token, then fills a request
 * with the same static vector, token secret and time. A test calls activate first, moves the
 * token's clock or counter, generates a response, and asks for it with a window that just reaches
 * it and often with one that falls a step short. The token's clock and the request's time are
 * separate values, and moving one against the other is how a drifting token is imitated.
 */
#include "provider/ResponseVerifier.h"

#include "TokenHarness.h"
#include "params.h"
#include "provider/DemoToken.h"
#include "provider/OfflineMinter.h"
#include "provider/ProviderCodes.h"
#include "provider/StaticVectorBuilder.h"
#include "vtkc/vtkc.h"

#include <cctype>
#include <gtest/gtest.h>

namespace velotrix::provider {
namespace {

using testing::FixedClock;
using testing::Token;

constexpr int32_t CLOCK = 1300000000;
// Fixed entropy in place of random bytes, so the minted secret and codes, and with them the
// responses, repeat from run to run.
constexpr MintingEntropy ENTROPY = {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18,
                                    0x29, 0x3A, 0x4B, 0x5C, 0x6D, 0x7E, 0x8F, 0x90};

// A token activated from params, and a verification request for it.
class VerifierFixture : public ::testing::Test {
protected:
    // Returns void because ASSERT_EQ leaves the function it stands in with a plain return. The
    // request takes the vector and secret from the same minting as the token; values from another
    // one would make every response a mismatch.
    void activate(const StaticVectorParams& params) {
        BuiltStaticVector built = buildStaticVector(params);
        ASSERT_EQ(built.code, 0);
        OfflineActivation minted = mintOfflineActivation(built.sv, "5550001", ENTROPY);
        ASSERT_EQ(minted.code, 0);
        ASSERT_EQ(testing::activateOffline(m_token, minted.svText, minted.serial, minted.code1,
                                           minted.code2),
                  0);
        m_request.sv = built.sv;
        m_request.tokenSecret = minted.tokenSecret;
        m_request.now = CLOCK;
    }

    // Params with application 1 using time only, in steps of 8 * 2^timeShift seconds.
    static StaticVectorParams timeOnly(uint32_t timeShift) {
        StaticVectorParams params = demoTokenParams();
        // The shift is OR-ed into the lowest bits of the flags, so it has to stay within 0 to 15.
        // Replacing the flags also drops the event counter of the demo application.
        params.app1.flags = vtkc::TDES_USED | vtkc::LT_TI_USED | timeShift;
        return params;
    }

    // Constructed before the test body runs, so activation and generation already see CLOCK. Tests
    // move it with set, which leaves m_request.now where it was.
    FixedClock m_clock{CLOCK};
    Token m_token;
    VerifyRequest m_request;
};

// The demo flags end in shift 2, so a step is 8 * 4 = 32 seconds. The token's clock stands 96
// seconds back, and a window of 3 just reaches it at offset -3; a window of 2 ends at 64 seconds
// and must find nothing.
TEST_F(VerifierFixture, TimeWindowFindsAResponseMadeThreeStepsEarlier) {
    activate(demoTokenParams());
    const int32_t step = timeStepSeconds(demoTokenParams().app1.flags);
    ASSERT_EQ(step, 32);
    m_clock.set(CLOCK - 3 * step);
    testing::Generated early = testing::generate(m_token, 1);
    ASSERT_EQ(early.code, 0);

    m_request.response = early.response;
    m_request.timeWindow = 3;
    VerifyResult found = verifyResponse(m_request);
    EXPECT_EQ(found.code, PROVIDER_OK);
    EXPECT_EQ(found.stepOffset, -3);
    EXPECT_EQ(found.counter, 1u);

    m_request.timeWindow = 2;
    EXPECT_EQ(verifyResponse(m_request).code, PROVIDER_NO_MATCH);
}

// The token counts from an hour before its clock, and the verifier finds it at offset 0 only when
// given the same shift. Without it the response lies 3600 / 8 = 450 steps away, far outside a
// window of 2.
TEST_F(VerifierFixture, TimeShiftOfTheTokenIsAppliedToNow) {
    activate(timeOnly(0));
    testing::Generated shifted = testing::generate(m_token, 1, {}, -3600);
    ASSERT_EQ(shifted.code, 0);
    m_request.response = shifted.response;
    m_request.timeShift = -3600;
    EXPECT_EQ(verifyResponse(m_request).code, PROVIDER_OK);
    EXPECT_EQ(verifyResponse(m_request).stepOffset, 0);
    m_request.timeShift = 0;
    m_request.timeWindow = 2;
    EXPECT_EQ(verifyResponse(m_request).code, PROVIDER_NO_MATCH);
}

// The flags leave time out, so the counter alone tells the responses apart. Three calls use
// counters 1, 2 and 3. From stored counter 0 a window of 5 tries 1 to 5 and finds 3, while a
// window of 2 stops at 2. With 3 stored the search starts at 4.
TEST_F(VerifierFixture, CounterWindowFindsTheThirdResponseAndReportsTheCounterToStore) {
    StaticVectorParams params = demoTokenParams();
    params.app1.flags = vtkc::TDES_USED | vtkc::IV_L_USED | vtkc::EVENT_USED;
    activate(params);
    std::string third;
    for (int i = 0; i < 3; ++i) {
        testing::Generated otp = testing::generate(m_token, 1);
        ASSERT_EQ(otp.code, 0);
        third = otp.response;
    }
    m_request.response = third;
    m_request.storedCounter = 0;
    m_request.counterWindow = 5;
    VerifyResult found = verifyResponse(m_request);
    EXPECT_EQ(found.code, PROVIDER_OK);
    EXPECT_EQ(found.counter, 3u);

    m_request.counterWindow = 2;
    EXPECT_EQ(verifyResponse(m_request).code, PROVIDER_NO_MATCH);
    // Once 3 is stored the same response is a replay.
    m_request.storedCounter = 3;
    m_request.counterWindow = 5;
    EXPECT_EQ(verifyResponse(m_request).code, PROVIDER_NO_MATCH);
}

// An empty host code is not compared, so the response alone is enough; a given one must match too,
// even when the response is right.
TEST_F(VerifierFixture, HostCodeIsComparedWhenGiven) {
    StaticVectorParams params = timeOnly(1);
    params.app1.responseLength = 6;
    params.app1.hostLength = 4;
    activate(params);
    testing::Generated otp = testing::generate(m_token, 1);
    ASSERT_EQ(otp.code, 0);
    ASSERT_EQ(otp.host.size(), 4u);
    m_request.response = otp.response;
    EXPECT_EQ(verifyResponse(m_request).code, PROVIDER_OK);
    m_request.host = otp.host;
    EXPECT_EQ(verifyResponse(m_request).code, PROVIDER_OK);
    // Picks a value sure to differ from the real host code, which might by chance be 0000 itself.
    m_request.host = otp.host == "0000" ? "0001" : "0000";
    EXPECT_EQ(verifyResponse(m_request).code, PROVIDER_NO_MATCH);
}

TEST_F(VerifierFixture, HexadecimalResponsesMatchInEitherCase) {
    StaticVectorParams params = timeOnly(0);
    params.app1.outputEncoding = 1;
    params.app1.responseLength = 16;
    activate(params);
    testing::Generated otp = testing::generate(m_token, 1);
    ASSERT_EQ(otp.code, 0);
    std::string lower = otp.response;
    for (char& c : lower) {
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values other than EOF.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // A response made of digits only would be the same in lower case, and the test would then show
    // nothing about letter case.
    ASSERT_NE(lower, otp.response);
    m_request.response = lower;
    EXPECT_EQ(verifyResponse(m_request).code, PROVIDER_OK);
}

// The request is changed step by step, and each expected code belongs to the latest change. Fields
// may have up to 16 characters and number up to 8, so 17 characters and 9 fields are each one too
// many.
TEST_F(VerifierFixture, EngineCodesAndBadRequestsAreReported) {
    activate(demoTokenParams());
    m_request.application = 2;
    m_request.response = "12345678";
    m_request.fields = {"12G4"}; // G is outside the hexadecimal alphabet of the demo fields
    EXPECT_EQ(verifyResponse(m_request).code, VTKC_ERR_FIELD_ALPHABET);
    m_request.fields = {"12345678901234567"}; // 17 characters
    EXPECT_EQ(verifyResponse(m_request).code, VTKC_ERR_FIELD_TOO_LONG);
    m_request.fields = std::vector<std::string>(9, "1");
    EXPECT_EQ(verifyResponse(m_request).code, VTKC_ERR_FIELD_COUNT);
    m_request.fields = {"1"};
    m_request.application = 3;
    EXPECT_EQ(verifyResponse(m_request).code, PROVIDER_ERR_APPLICATION);
    m_request.application = 1;
    m_request.timeWindow = -1;
    EXPECT_EQ(verifyResponse(m_request).code, PROVIDER_ERR_WINDOW);
    // Both windows at 1000 would mean 2001 time steps times 1000 counters, about two million
    // candidates, and the request is refused instead.
    m_request.timeWindow = 1000;
    m_request.counterWindow = 1000;
    EXPECT_EQ(verifyResponse(m_request).code, PROVIDER_ERR_WINDOW);
}

// Plain steps are 8 << shift seconds, and OATH follows this at shift 3 (64), but from shift 8 it
// has steps of 15, 30 and 60. Date mode has 36 seconds, a hundredth of an hour, whatever the
// shift: 4 would otherwise give 128. Without the time flag the step is 0 even though shift bits
// are set.
TEST(TimeStep, FollowsTheFlagsAsTheEngineCounts) {
    const struct {
        const char* name;
        uint32_t flags;
        int32_t seconds;
    } cases[] = {
        {"no time", vtkc::EVENT_USED | 3, 0},
        {"shift 0", vtkc::LT_TI_USED, 8},
        {"shift 2", vtkc::LT_TI_USED | 2, 32},
        {"shift 15", vtkc::LT_TI_USED | 15, 8 << 15},
        {"oath shift 3", vtkc::LT_TI_USED | vtkc::OATH_USED | 3, 64},
        {"oath shift 8", vtkc::LT_TI_USED | vtkc::OATH_USED | 8, 15},
        {"oath shift 10", vtkc::LT_TI_USED | vtkc::OATH_USED | 10, 60},
        {"date mode", vtkc::LT_TI_USED | vtkc::DATE_MODE | 4, 36},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(timeStepSeconds(c.flags), c.seconds) << c.name;
    }
}

// The OATH time step of 30 seconds (shift 9) checked end to end through the window.
TEST_F(VerifierFixture, OathThirtySecondStepsAreFoundOneStepAhead) {
    StaticVectorParams params = demoTokenParams();
    params.app1.flags = vtkc::OATH_USED | vtkc::LT_TI_USED | 9;
    params.app1.outputEncoding = 2; // the last digits of the truncated value
    activate(params);
    // The token runs one step ahead while m_request.now stays at CLOCK, so the match is at +1, the
    // far edge of a window of 1.
    m_clock.set(CLOCK + 30);
    testing::Generated ahead = testing::generate(m_token, 1);
    ASSERT_EQ(ahead.code, 0);
    m_request.response = ahead.response;
    m_request.timeWindow = 1;
    VerifyResult found = verifyResponse(m_request);
    EXPECT_EQ(found.code, PROVIDER_OK);
    EXPECT_EQ(found.stepOffset, 1);
}

// In date mode the first four bytes of the HMAC key are month, day and hour (twice: the time
// byte takes the hour's place), so the key changes when the candidates cross an hour: the key
// pads prepared for one hour must not serve another. The clock stands at 07:06:40; twelve
// 36-second steps earlier is 06:59:28, the first candidate of the window in the hour before.
TEST_F(VerifierFixture, OathInDateModeRekeysWhenTheHourChanges) {
    StaticVectorParams params = demoTokenParams();
    params.app1.flags = vtkc::OATH_USED | vtkc::DATE_MODE | vtkc::LT_TI_USED | vtkc::IV_R_USED;
    activate(params);
    const int32_t step = timeStepSeconds(params.app1.flags);
    ASSERT_EQ(step, 36);
    m_clock.set(CLOCK - 12 * step);
    testing::Generated early = testing::generate(m_token, 1);
    ASSERT_EQ(early.code, 0);
    m_request.response = early.response;
    m_request.timeWindow = 12;
    VerifyResult found = verifyResponse(m_request);
    EXPECT_EQ(found.code, PROVIDER_OK);
    EXPECT_EQ(found.stepOffset, -12);
    // Eleven steps back is 396 seconds, which is 07:00:04 and still in the clock's own hour. The
    // candidate that matches needs the key of the hour before, so this narrower window must fail.
    m_request.timeWindow = 11;
    EXPECT_EQ(verifyResponse(m_request).code, PROVIDER_NO_MATCH);
}

} // namespace
} // namespace velotrix::provider
