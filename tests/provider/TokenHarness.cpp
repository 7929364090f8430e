/*
 * Plays the part of the token in the provider tests by driving the engine's C interface. A token
 * is activated first; generate and storedTokenSecret then verify TOKEN_PASSWORD to obtain the key
 * text that opens its vectors. FixedClock replaces the engine's clock with a reading kept in this
 * file, so time moves only when a test sets it.
 */
#include "TokenHarness.h"

#include "codec.h"
#include "vectors.h"
#include "vtkc/vtkc.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace velotrix::provider::testing {

namespace {

// Shared by the whole process because the clock callback takes no context argument. With two
// FixedClock objects alive, the latest set counts for both.
VTKC_ClockReading g_reading{};

void readFixedClock(VTKC_ClockReading* now) {
    *now = g_reading;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failure
// the caller goes on with whatever text the buffer holds.
std::string verifiedKeyText(Token& token) {
    char keyText[VTKC_KEY_TEXT_LENGTH + 1] = {};
    int status = VTKC_VerifyPassword(token.sv.data(), token.dv.data(), TOKEN_PASSWORD, keyText);
    EXPECT_EQ(status, VTKC_STATUS_ACTIVE);
    return keyText;
}

} // namespace

// The reading is set before the callback is installed, so the engine cannot see an all-zero time.
FixedClock::FixedClock(int32_t time) {
    set(time);
    VTKC_SetClock(readFixedClock);
}

FixedClock::~FixedClock() {
    VTKC_SetClock(nullptr);
}

void FixedClock::set(int32_t time) {
    VTKC_Calendar calendar{};
    VTKC_BreakDownTime(time, &calendar);
    // The broken-down time counts years from 1900 and months from 0, whereas the reading takes the
    // full year and months from 1.
    g_reading = {calendar.year + 1900, calendar.month + 1, calendar.day,
                 calendar.hour,        calendar.minute,    calendar.second};
}

Generated generate(Token& token, int application, const std::vector<std::string>& fields,
                   int32_t timeShift) {
    std::string keyText = verifiedKeyText(token);
    char response[VTKC_RESPONSE_CAPACITY] = {};
    char host[VTKC_HOST_CODE_CAPACITY] = {};
    Generated generated;
    if (application == 1) {
        generated.code = VTKC_GenerateResponse(token.sv.data(), token.dv.data(), keyText.c_str(),
                                               timeShift, response, host);
    } else {
        // The slots start zeroed and at most VTKC_FIELD_SIZE - 1 characters are copied, so each
        // stays terminated. Longer fields are cut and surplus ones dropped without an error;
        // application 1 ignores fields altogether.
        char slots[VTKC_FIELD_COUNT][VTKC_FIELD_SIZE] = {};
        for (size_t i = 0; i < fields.size() && i < VTKC_FIELD_COUNT; ++i) {
            std::memcpy(slots[i], fields[i].data(),
                        std::min(fields[i].size(), size_t{VTKC_FIELD_SIZE - 1}));
        }
        generated.code = VTKC_GenerateSignature(token.sv.data(), token.dv.data(), slots,
                                                keyText.c_str(), timeShift, response, host);
    }
    generated.response = response;
    generated.host = host;
    return generated;
}

// Deciphering works in place, so it is done on a copy and the caller's token stays enciphered and
// usable.
Secret storedTokenSecret(const Token& token) {
    Token copy = token;
    std::string keyText = verifiedKeyText(copy);
    uint8_t key[16];
    vtkc::key_text_to_bytes(keyText.c_str(), key);
    vtkc::decipher_secrets(copy.sv.data(), copy.dv.data(), key);
    Secret secret{};
    std::memcpy(secret.data(), copy.dv.data() + vtkc::dv::TOKEN_SECRET, secret.size());
    return secret;
}

// An empty code2 is passed as null, which lets callers hand on a minted result with a single code
// unchanged.
int activateOffline(Token& token, const std::string& svText, const std::string& serial,
                    const std::string& code1, const std::string& code2) {
    return VTKC_ActivateOffline(svText.c_str(), serial.c_str(), code1.c_str(),
                                code2.empty() ? nullptr : code2.c_str(), TOKEN_PASSWORD, nullptr,
                                token.sv.data(), token.dv.data());
}

} // namespace velotrix::provider::testing
