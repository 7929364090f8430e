// A static vector (the parameters of a token type and its static secret) from named
// parameters, validated the way activation validates it.
#pragma once

#include "provider/Types.h"

#include <cstdint>
#include <string>

namespace velotrix::provider {

// One application block. A disabled application is written as an all-zero block, so that
// none of its bytes (in particular doubleLengthKey, which activation reads whether or not
// the application is enabled) has an effect.
struct ApplicationParams {
    bool enabled = false;
    uint32_t flags = 0; // the algorithm flag word (vtkc::AlgorithmFlag bits)
    bool doubleLengthKey = false;
    int responseLength = 8; // characters: 4-16
    int hostLength = 0;     // host code characters: 0-10
    bool checkDigit = false;
    int outputEncoding = 0; // SV encoding byte: 0 decimal, 1 hexadecimal, 2 decimal of halves
    int options = 0;        // presentation options byte read by the screens
};

struct StaticVectorParams {
    std::string serialPrefix;  // three ASCII letters or digits
    Secret staticSecret{};     // in clear
    int activationFormat = 0;  // 0xD0, 0xD2, 0xE0 or 0xE2; sets the matching data length
    int checkMethod = 0;       // 0, 1 (digit sum), 2 (MD5) or 15 (no user password)
    int minPasswordLength = 0; // 0 or 2-32
    int changePolicy = 0;      // 0-2
    int passwordTries = 0;     // 0-9
    int secondaryTries = 0;    // 0-9 or 15
    int displaySeconds = 0;    // 0-200
    int derivationRounds = 0;  // carried, not used by the key derivation
    int errorAction = 0;       // 0 erase, 1 mark and go on, 2 go on
    int activationTries = 0;   // 0-9, 0 = no counting
    int dataFieldCount = 0;    // 0-8
    ApplicationParams app1;
    ApplicationParams app2;
};

struct BuiltStaticVector {
    int code = 0; // 0, VTKC_CheckStaticVector's code, or a ProviderCode
    Vector sv{};  // the vector (meaningful when code is 0), secret in clear
};

// A value that does not fit its byte is reported with the engine's validation code for that
// byte (for example a response length of 17 gives the response-length code of its
// application); bytes the engine never checks give PROVIDER_ERR_BYTE_RANGE or
// PROVIDER_ERR_SERIAL_PREFIX.
BuiltStaticVector buildStaticVector(const StaticVectorParams& params);

// The activation data length that goes with an activation format (142, 146, 158, 166), or
// 0 for a value that is not a format.
int activationDataLength(int activationFormat);

} // namespace velotrix::provider
