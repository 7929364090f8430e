/*
 * Turns the SV bytes of one application into a parameter record: application_layout picks the
 * offsets, and derive_params reads flags and lengths relative to that block, but the encoding and
 * field count from the start of the SV.
 */
#include "params.h"

#include "codec.h"
#include "vectors.h"

namespace vtkc {

ApplicationLayout application_layout(int application) {
    // Any value other than 2 selects the first application.
    if (application == 2) {
        return {sv::APP2, sv::APP2_ENCODING, dv::APP2_COUNTER};
    }
    return {sv::APP1, sv::APP1_ENCODING, dv::APP1_COUNTER};
}

AlgorithmParams derive_params(const uint8_t s[56], int application) {
    const ApplicationLayout layout = application_layout(application);
    const uint8_t* block = s + layout.block;
    AlgorithmParams params{};
    params.flags = read_be32(block + sv::APP_FLAGS);
    params.doubleLength = block[sv::APP_DOUBLE_LENGTH] == 1;
    // Without a challenge flag the count stays 0.
    if ((params.flags & (CHAL1_USED | CHAL2_USED)) != 0) {
        params.fieldCount = s[sv::FIELD_COUNT];
    }
    for (FieldDescriptor& field : params.fields) {
        field = {0, 16, false};
    }
    const int lengths = block[sv::APP_LENGTHS];
    // A low nibble of 0 stands for 16: 0x38 gives response 8 and host 3, 0x30 gives 16 and 3.
    params.responseLength = (lengths & 0x0F) == 0 ? 16 : (lengths & 0x0F);
    params.hostLength = lengths >> 4;
    switch (s[layout.encoding]) {
    case 1:
        params.encoding = ENCODING_HEX;
        break;
    case 2:
        params.encoding = ENCODING_DECIMAL_HALVES;
        break;
    default:
        params.encoding = ENCODING_DECIMAL;
        break;
    }
    params.appendCheck = block[sv::APP_CHECK_DIGIT] == 1;
    return params;
}

} // namespace vtkc
