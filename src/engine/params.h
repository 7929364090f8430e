// The parameter record of one computation, derived from an application block of the SV.
#pragma once

#include "vtkc/records.h"

#include <cstdint>

namespace vtkc {

// Algorithm flag bits of an application's 32-bit flag word.
enum AlgorithmFlag : uint32_t {
    TIME_SHIFT = 0x0000000F,
    PAD_NIBBLE = 0x000000F0,
    FINAL_DES = 0x00000100,
    DATE_MODE = 0x00000200,
    IV_COMBINE = 0x00000400,
    AUT32_EXOR = 0x00000800,
    IV_R_USED = 0x00001000,
    EVENT_USED = VTKC_SV_FLAG_EVENT_USED,
    IV_L_USED = 0x00004000,
    LT_TI_USED = VTKC_SV_FLAG_TIME_USED,
    CHAL2_USED = 0x00010000,
    CHAL1_USED = 0x00020000,
    CHAL_FORMAT = 0x000C0000,
    CHAL_SEPARATOR = 0x00300000,
    CHAL_CONCAT = 0x00400000,
    AES_USED = 0x00800000,
    TDES_USED = 0x02000000,
    OATH_USED = 0x04000000,
    DEC_TIME_DIGIT = 0x08000000,
    DEC_EVENT_DIGIT = 0x40000000,
};

enum OutputEncoding : int {
    ENCODING_HEX = 0,
    ENCODING_DECIMAL = 1,
    ENCODING_DECIMAL_HALVES = 2,
};

struct FieldDescriptor {
    int minLength;
    int maxLength;
    bool checkCharacter;
};

struct AlgorithmParams {
    uint32_t flags;
    bool doubleLength;
    int fieldCount;
    FieldDescriptor fields[8];
    int responseLength; // 1-16
    int hostLength;     // 0-15
    int encoding;       // OutputEncoding
    bool appendCheck;
};

// SV offsets of an application block.
struct ApplicationLayout {
    int block;    // 31 or 40
    int encoding; // 39 or 49
    int counter;  // DV offset of the event counter: 34 or 42
};
ApplicationLayout application_layout(int application);

AlgorithmParams derive_params(const uint8_t sv[56], int application);

inline uint32_t flag_field(uint32_t flags, uint32_t mask) {
    uint32_t value = flags & mask;
    while ((mask & 1u) == 0) {
        mask >>= 1;
        value >>= 1;
    }
    return value;
}

} // namespace vtkc
