/*
 * Describes the demo's token type as parameters for buildStaticVector. Application 1 makes
 * six-character codes from clock and event counter; application 2 makes eight-character codes from
 * two challenges, with neither clock nor counter, so the verifier has one candidate to compare.
 */
#include "provider/DemoToken.h"

#include "params.h"

namespace velotrix::provider {

namespace {

constexpr Secret DEMO_STATIC_SECRET = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                       0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
// As the time shift, 2 makes timeStepSeconds return 8 << 2 = 32.
constexpr uint32_t THIRTY_TWO_SECOND_STEPS = 2;
constexpr uint32_t PAD_WITH_F = 0xF0;
// The E-Banking / E-Signature items open the provider's page with the code filled in, after
// showing the code; the plain items stay offline.
constexpr int ONLINE_ITEMS_AFTER_THE_CODE = 0x01 | 0x10 | 0x20;

} // namespace

StaticVectorParams demoTokenParams() {
    StaticVectorParams params;
    params.serialPrefix = "VLX";
    params.staticSecret = DEMO_STATIC_SECRET;
    // Bit 0x20 is clear, so there is one code part; low nibble 2 writes it as 20 decimal digits.
    params.activationFormat = 0xD2;
    params.checkMethod = 2;
    params.minPasswordLength = 4;
    params.changePolicy = 1;
    params.passwordTries = 3;
    params.secondaryTries = 3;
    params.displaySeconds = 30;
    params.errorAction = 0;
    params.activationTries = 3;
    params.dataFieldCount = 3;

    params.app1.enabled = true;
    params.app1.flags = vtkc::TDES_USED | vtkc::LT_TI_USED | vtkc::IV_L_USED | vtkc::EVENT_USED |
                        THIRTY_TWO_SECOND_STEPS;
    // With a one-part code, this makes activation derive the second half of the token secret from
    // part 1 instead of leaving it zero.
    params.app1.doubleLengthKey = true;
    params.app1.responseLength = 6;
    params.app1.outputEncoding = 0;
    params.app1.options = ONLINE_ITEMS_AFTER_THE_CODE;

    params.app2.enabled = true;
    params.app2.flags = vtkc::TDES_USED | vtkc::CHAL1_USED | vtkc::CHAL2_USED | PAD_WITH_F;
    params.app2.doubleLengthKey = true;
    params.app2.responseLength = 8;
    params.app2.outputEncoding = 0;
    params.app2.options = ONLINE_ITEMS_AFTER_THE_CODE;
    return params;
}

} // namespace velotrix::provider
