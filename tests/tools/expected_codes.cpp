/*
 * Computes the values the vtkc tests expect, using a separate model instead of the engine under
 * test. The one-time passwords go through firstApplicationResponse(), which fills in the model's
 * input for one application and returns its code. The offline code and the activation data both
 * build on codeBlock(), so the two always agree on the same secret part.
 */
#include "expected_codes.h"

#include "oracle.h"
#include "response_model.h"
#include "token_oracle.h"

#include <array>
#include <gtest/gtest.h>

namespace vtkc::test {

namespace model = vtest::model;
namespace oracle = vtest::oracle;

namespace {

Block codeBlock(const Record& sv, const std::string& serialDigits, const Block& secretHalf) {
    // Only the serial digits of this record matter here. At most seven are copied, and with a
    // shorter text the remaining bytes stay zero.
    Record dv{};
    for (size_t i = 0; i < 7 && i < serialDigits.size(); ++i) {
        dv[vtest::dv::kSerialDigits + i] = static_cast<uint8_t>(serialDigits[i]);
    }
    const Key16 staticSecret = vtest::getBytes<16>(sv, vtest::sv::kStaticSecret);
    return model::mintCodePart(staticSecret, secretHalf,
                               model::serialMask(vtest::serialNumber(sv, dv)));
}

// Application 1 of the test SV: six decimal characters, nothing else but flags.
std::string firstApplicationResponse(uint32_t flags, const Block& secretHalf,
                                     uint32_t storedCounter, int32_t now) {
    vtest::AppBlock app;
    app.flags = flags;
    app.responseLength = 6;
    model::ComputationInput input;
    // The caller gives the first half of the token secret, and the second half is filled with
    // zeros.
    input.tokenSecret = oracle::concat(secretHalf, Block{});
    input.storedCounter = storedCounter;
    input.now = now;
    const model::Expected expected = model::expectedComputation(model::appParams(app, 0), input);
    // A failure is recorded but does not stop the test, so the response is returned in any case.
    EXPECT_EQ(expected.code, 0) << "the model computes no response for these flags";
    return expected.response;
}

} // namespace

Key16 transportKey(const std::string& activationPassword) {
    return model::transportKey(activationPassword);
}

std::string offlineCode(const Record& sv, const std::string& serialDigits,
                        const Block& secretHalf) {
    return hex(codeBlock(sv, serialDigits, secretHalf));
}

std::string activationData(const Record& sv, const std::string& serialDigits,
                           const Block& secretHalf, const std::string& activationPassword) {
    // The serial digits are passed as the hexadecimal form of their characters: "1234567" becomes
    // "31323334353637".
    const std::array<Block, 1> parts{codeBlock(sv, serialDigits, secretHalf)};
    return model::activationData(
        sv, hex({reinterpret_cast<const uint8_t*>(serialDigits.data()), serialDigits.size()}),
        model::transportKey(activationPassword), parts, false);
}

// The model takes the counter as stored before the event and counts one up itself, so the first
// code, counter 1, needs a stored 0. Passing 0 would wrap around to 4294967295.
std::string eventResponse(const Block& secretHalf, uint32_t counter) {
    return firstApplicationResponse(vtest::flag::kEvent | vtest::flag::kIvL, secretHalf,
                                    counter - 1, 0);
}

std::string timeResponse(const Block& secretHalf, int32_t time) {
    return firstApplicationResponse(vtest::flag::kTime, secretHalf, 0, time);
}

} // namespace vtkc::test
