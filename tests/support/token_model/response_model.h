#pragma once
// Reference model of one response computation (input block, cipher chain, output shaping,
// check character, final length checks), built on the libcrypto oracle. It does not validate
// data fields: the tests that use it pass valid ones.

#include "token_records.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vtest::model {

struct AppParams {
    uint32_t flags = 0;
    bool doubleLength = false;
    int responseLength = 8; // 1-16
    int hostLength = 0;
    int checkByte = 0; // SV o+6: 1 appends a check character; the final check reads any non-zero
    int encoding = 1;  // 0 hexadecimal, 1 decimal, 2 decimal of halves
    int fieldCount = 0;
};

// The parameters the engine derives from an application block and SV byte 48.
AppParams appParams(const AppBlock& app, uint8_t dataFieldCount);

struct ComputationInput {
    Key16 tokenSecret{};
    uint32_t storedCounter = 0;
    int32_t now = 0; // UTC seconds of the installed clock
    int32_t timeShift = 0;
    std::array<std::string, 8> fields{};
    std::array<uint8_t, 256> datePermutation{};
};

struct Expected {
    int code = 0;
    std::string response;
    std::string host;
    uint32_t counterAfter = 0;
};

Expected expectedComputation(const AppParams& params, const ComputationInput& input);

// Check character over text with modulus 10 or 16 (characters of value M or more stay defined).
char checkCharacter(std::string_view text, int modulus);

// B(v): the two decimal digits of v as nibbles.
uint8_t bcd(int v);

} // namespace vtest::model
