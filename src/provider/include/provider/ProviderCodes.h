// Result codes of the provider library beyond the engine's own VTKC_ codes. Every function
// returns 0 on success, an engine code where the engine has one for the fault (for example
// the static vector validation), or one of these.
#pragma once

namespace velotrix::provider {

enum ProviderCode : int {
    PROVIDER_OK = 0,
    PROVIDER_NO_MATCH = 1, // a verification found no matching response

    PROVIDER_ERR_SERIAL_PREFIX = -9001, // serial prefix not three ASCII letters or digits
    PROVIDER_ERR_BYTE_RANGE = -9002,    // a value the engine never checks is outside 0-255
    PROVIDER_ERR_APPLICATION = -9003,   // application neither 1 nor 2
    PROVIDER_ERR_WINDOW = -9004,        // a search window is negative or too large
};

} // namespace velotrix::provider
