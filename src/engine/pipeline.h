// The response pipeline shared by the one-time password, the signature and the provider's
// verifier: parameters from an application block, input block, data fields, cipher chain
// and output shaping.
#pragma once

#include "params.h"

#include <cstddef>
#include <cstdint>

namespace vtkc {

// The data fields of a computation: eight NUL-terminated slots of 20 bytes. Validation
// rewrites them (upper case, check characters removed), so callers pass a working copy.
using FieldSlots = char[8][20];

struct ResponseOutput {
    char response[18];
    char host[11];
};

// One response computation for application 1 or 2 on a DV whose token secret is in clear.
// now is the current UTC time in seconds (the caller reads the clock), timeShift is added.
// fields may be nullptr for an empty field list. On success the event counter is stored in
// dv when the flags use it. Returns 0 or a negative code; dv is changed only on success.
int compute_response(const uint8_t sv[56], uint8_t dv[56], int application, FieldSlots* fields,
                     int32_t now, int32_t timeShift, ResponseOutput* out);

// The final checks of a computed response against the application's lengths: -5013 when
// a check character goes with a host code, -5011 / -5012 for lengths that differ.
int check_output_lengths(const uint8_t sv[56], int application, const ResponseOutput& out);

// The check character over a text (M = 16 for hexadecimal encoding, 10 otherwise).
char check_character(const char* text, size_t length, int modulus);

} // namespace vtkc
