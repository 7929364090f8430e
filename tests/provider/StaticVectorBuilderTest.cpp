/*
 * Checks the bytes buildStaticVector writes and the codes it returns for parameters it refuses.
 * The tests start from demoTokenParams and change a few values, so those parameters must stay
 * valid or a refusal would no longer point at the changed value. Accepted vectors are read back by
 * byte position, while refusals come from a table of small changes paired with expected codes. The
 * codes come from two sets, the engine's own validation and the provider's checks for what that
 * validation does not cover.
 */
#include "provider/StaticVectorBuilder.h"

#include "provider/DemoToken.h"
#include "provider/ProviderCodes.h"
#include "vtkc/vtkc.h"

#include <functional>
#include <gtest/gtest.h>

namespace velotrix::provider {
namespace {

TEST(StaticVectorBuilder, WritesTheDemoTokenByteByByte) {
    StaticVectorParams params = demoTokenParams();
    params.app1.hostLength = 4;
    // Sixteen does not fit in four bits and is written as 0. That stays unambiguous because a
    // response length of 0 is itself refused, as the App2Response0 row shows.
    params.app2.responseLength = 16;
    params.app2.options = 0x21;
    BuiltStaticVector built = buildStaticVector(params);
    ASSERT_EQ(built.code, 0);
    const Vector& sv = built.sv;
    EXPECT_EQ(sv[0], 0x38);
    EXPECT_EQ(sv[1], 3);
    EXPECT_EQ(std::string(sv.begin() + 2, sv.begin() + 5), "VLX");
    // The static secret fills bytes 5 to 20, between the three prefix characters and the data
    // length at byte 21.
    EXPECT_TRUE(std::equal(params.staticSecret.begin(), params.staticSecret.end(), sv.begin() + 5));
    EXPECT_EQ(sv[21], 146);
    EXPECT_EQ(sv[22], 0xD2);
    EXPECT_EQ(sv[23], 2);
    EXPECT_EQ(sv[24], 4);
    EXPECT_EQ(sv[30], 0);
    // Application 1: flags big-endian, double length, host nibble 4 and response nibble 6.
    EXPECT_EQ(sv[31], 0x02);
    EXPECT_EQ(sv[32], 0x00);
    EXPECT_EQ(sv[33], 0xE0);
    EXPECT_EQ(sv[34], 0x02);
    EXPECT_EQ(sv[35], 1);
    EXPECT_EQ(sv[36], 0x46);
    EXPECT_EQ(sv[38], 1);
    // Application 2: a response of 16 characters is nibble 0.
    EXPECT_EQ(sv[45], 0x00);
    EXPECT_EQ(sv[47], 1);
    EXPECT_EQ(sv[48], 3);
    EXPECT_EQ(sv[50], 3);
    EXPECT_EQ(sv[52], 0x21);
}

// The data length is not a parameter of its own: the builder derives it from the activation
// format, so the two bytes 21 and 22 must change together.
TEST(StaticVectorBuilder, EachFormatGetsItsDataLength) {
    const struct {
        int format;
        uint8_t length;
    } cases[] = {{0xD0, 142}, {0xD2, 146}, {0xE0, 158}, {0xE2, 166}};
    for (const auto& c : cases) {
        StaticVectorParams params = demoTokenParams();
        params.activationFormat = c.format;
        BuiltStaticVector built = buildStaticVector(params);
        ASSERT_EQ(built.code, 0) << c.format;
        EXPECT_EQ(built.sv[21], c.length) << c.format;
        EXPECT_EQ(built.sv[22], c.format);
    }
}

// doubleLengthKey of a disabled application would still change activation; its block is
// written as zeros.
TEST(StaticVectorBuilder, DisabledApplicationIsAZeroBlock) {
    StaticVectorParams params = demoTokenParams();
    params.app2.enabled = false;
    BuiltStaticVector built = buildStaticVector(params);
    ASSERT_EQ(built.code, 0);
    // Bytes 40 to 47 are the block of application 2, and byte 49, which lies outside it, must be
    // zero as well.
    for (int i = 40; i < 48; ++i) {
        EXPECT_EQ(built.sv[static_cast<size_t>(i)], 0) << i;
    }
    EXPECT_EQ(built.sv[49], 0);
}

// The change edits a valid set of parameters in place, so a row states nothing but its fault and
// the code that must come back.
struct InvalidCase {
    const char* name;
    std::function<void(StaticVectorParams&)> change;
    int code;
};

// GoogleTest finds this by argument type and prints the row's name in failure messages instead of
// its raw bytes.
void PrintTo(const InvalidCase& c, std::ostream* out) {
    *out << c.name;
}

class StaticVectorBuilderRejects : public ::testing::TestWithParam<InvalidCase> {};

// Parameters are built afresh for each row, so no change carries over to the next.
TEST_P(StaticVectorBuilderRejects, WithTheValidationCode) {
    StaticVectorParams params = demoTokenParams();
    GetParam().change(params);
    EXPECT_EQ(buildStaticVector(params).code, GetParam().code);
}

// Numeric rows mostly sit just outside a limit, such as 33 for a longest minimum password of 32.
// Values above 255 show that the check comes before narrowing to a byte: options of 256 would be
// cut to 0 and look valid.
const InvalidCase INVALID_CASES[] = {
    {"PrefixTooShort", [](auto& p) { p.serialPrefix = "VL"; }, PROVIDER_ERR_SERIAL_PREFIX},
    {"PrefixWithSpace", [](auto& p) { p.serialPrefix = "V X"; }, PROVIDER_ERR_SERIAL_PREFIX},
    {"FormatC0", [](auto& p) { p.activationFormat = 0xC0; }, VTKC_ERR_SV_ACTIVATION_FORMAT},
    {"CheckMethod3", [](auto& p) { p.checkMethod = 3; }, VTKC_ERR_SV_CHECK_METHOD},
    {"CheckMethod300", [](auto& p) { p.checkMethod = 300; }, VTKC_ERR_SV_CHECK_METHOD},
    {"MinPassword1", [](auto& p) { p.minPasswordLength = 1; }, VTKC_ERR_SV_MIN_PASSWORD},
    {"MinPassword33", [](auto& p) { p.minPasswordLength = 33; }, VTKC_ERR_SV_MIN_PASSWORD},
    {"ChangePolicy3", [](auto& p) { p.changePolicy = 3; }, VTKC_ERR_SV_CHANGE_POLICY},
    {"Tries10", [](auto& p) { p.passwordTries = 10; }, VTKC_ERR_SV_PASSWORD_TRIES},
    {"TriesNegative", [](auto& p) { p.passwordTries = -1; }, VTKC_ERR_SV_PASSWORD_TRIES},
    {"SecondaryTries10", [](auto& p) { p.secondaryTries = 10; }, VTKC_ERR_SV_SECONDARY_TRIES},
    {"DisplaySeconds201", [](auto& p) { p.displaySeconds = 201; }, VTKC_ERR_SV_DISPLAY_SECONDS},
    {"ErrorAction3", [](auto& p) { p.errorAction = 3; }, VTKC_ERR_SV_ERROR_ACTION},
    {"App1Response3", [](auto& p) { p.app1.responseLength = 3; }, VTKC_ERR_SV_APP1_RESPONSE},
    {"App1Response17", [](auto& p) { p.app1.responseLength = 17; }, VTKC_ERR_SV_APP1_RESPONSE},
    {"App1Host11", [](auto& p) { p.app1.hostLength = 11; }, VTKC_ERR_SV_APP1_HOST},
    {"App1LengthsAbove16",
     [](auto& p) {
         // Each length is within its own limit, but 12 + 5 = 17 is more than the 16 characters the
         // two may share.
         p.app1.responseLength = 12;
         p.app1.hostLength = 5;
     },
     VTKC_ERR_SV_APP1_LENGTHS},
    {"App1CheckWithHost",
     [](auto& p) {
         // A check digit and a host code exclude each other; the length of 2 would be accepted
         // without the check digit.
         p.app1.checkDigit = true;
         p.app1.hostLength = 2;
     },
     VTKC_ERR_SV_APP1_CHECK_HOST},
    {"App1Encoding3", [](auto& p) { p.app1.outputEncoding = 3; }, VTKC_ERR_SV_OUTPUT_ENCODING},
    {"App2Response0", [](auto& p) { p.app2.responseLength = 0; }, VTKC_ERR_SV_APP2_RESPONSE},
    {"App2Host12", [](auto& p) { p.app2.hostLength = 12; }, VTKC_ERR_SV_APP2_HOST},
    {"App2CheckWithHost",
     [](auto& p) {
         p.app2.checkDigit = true;
         p.app2.hostLength = 1;
     },
     VTKC_ERR_SV_APP2_CHECK_HOST},
    {"Fields9", [](auto& p) { p.dataFieldCount = 9; }, VTKC_ERR_SV_FIELD_COUNT},
    {"ActivationTries10", [](auto& p) { p.activationTries = 10; }, VTKC_ERR_SV_ACTIVATION_TRIES},
    // The validation reports faults in its order, also for values that fit no byte.
    {"FirstFaultInValidationOrder",
     [](auto& p) {
         // Both values are wrong, and the password code must win although the tries are changed
         // first and do not even fit in a byte.
         p.activationTries = 500;
         p.minPasswordLength = 1;
     },
     VTKC_ERR_SV_MIN_PASSWORD},
    // Bytes the validation skips are still range-checked.
    {"FieldCountUnfitWithApp2Off",
     [](auto& p) {
         // With application 2 off the engine does not look at the field count, so the builder
         // itself has to refuse 300, and it uses the engine's code for it.
         p.app2.enabled = false;
         p.dataFieldCount = 300;
     },
     VTKC_ERR_SV_FIELD_COUNT},
    {"OptionsAbove255", [](auto& p) { p.app1.options = 256; }, PROVIDER_ERR_BYTE_RANGE},
};

// The row names become parts of test names, where GoogleTest takes only letters, digits and
// underscores, so they have no spaces or signs.
INSTANTIATE_TEST_SUITE_P(InvalidParameters, StaticVectorBuilderRejects,
                         ::testing::ValuesIn(INVALID_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

// The accepted side of the limits in the table above. Secondary tries have a gap: 15 is valid
// although 10 is refused. For application 1 the lengths 4 + 10 = 14 also stay within the shared
// 16.
TEST(StaticVectorBuilder, AcceptsTheBoundaryValues) {
    StaticVectorParams params = demoTokenParams();
    params.minPasswordLength = 32;
    params.secondaryTries = 15;
    params.displaySeconds = 200;
    params.passwordTries = 9;
    params.activationTries = 9;
    params.app1.responseLength = 4;
    params.app1.hostLength = 10;
    params.app2.responseLength = 16;
    params.app2.hostLength = 10; // a 16-character response passes with any host length
    params.dataFieldCount = 8;
    EXPECT_EQ(buildStaticVector(params).code, 0);
}

} // namespace
} // namespace velotrix::provider
