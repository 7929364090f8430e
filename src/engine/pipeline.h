// The response pipeline shared by the one-time password, the signature and the provider's
// verifier: parameters from an application block, input block, data fields, cipher chain
// and output shaping.
#pragma once

#include "crypto/aes.h"
#include "crypto/des.h"
#include "crypto/hmac_sha1.h"
#include "params.h"

#include <cstddef>
#include <cstdint>

namespace vtkc {

// The data fields of a computation: eight NUL-terminated slots of 20 bytes. Validation
// rewrites its own copy of them (upper case, check characters removed).
using FieldSlots = char[8][20];

struct ResponseOutput {
    char response[18];
    char host[11];
};

// The cipher keys of one computation, expanded once for all its steps: DES K1 (and K2), the
// AES schedule, or the HMAC pads, these for the 4-byte key prefix they were made with (the
// rest of the HMAC key is the token secret). Key material: wipe_prepared clears it.
struct ChainKeys {
    DesKeySchedule k1;
    DesKeySchedule k2;
    Aes128KeySchedule aes;
    HmacSha1Key hmac;
    uint8_t hmacPrefix[4];
    bool hmacReady;
    uint8_t secret[16];
};

// Everything of a computation that depends neither on the event counter nor on the time:
// the parameters, the validated data fields and the expanded keys. A verifier that tries
// many counters and times prepares once.
struct PreparedComputation {
    AlgorithmParams params;
    int counterOffset; // DV offset of the application's event counter
    bool challenge;
    FieldSlots fields;
    int lengths[8];
    ChainKeys keys;
};

// How many leading bytes of the token secret a computation with these parameters reads: 8
// when its cipher is single DES under K1 alone, else all 16.
size_t token_secret_bytes_read(const AlgorithmParams& params);

// Prepares a computation for application 1 or 2 with the token secret in clear. fields may
// be nullptr for an empty field list; they are copied and validated. Returns 0, or the code
// of a computation refused whatever the counter and time (-5140, -101 ... -108).
int prepare_computation(const uint8_t sv[56], const uint8_t secret[16], int application,
                        const FieldSlots* fields, PreparedComputation* prepared);

// One computation with the stored event counter (the one used is storedCounter + 1 when the
// flags count events; *usedCounter receives it) and the time now + timeShift. Returns 0 or
// VTKC_ERR_CHALLENGE_OVERFLOW.
int compute_prepared(PreparedComputation& prepared, uint32_t storedCounter, int32_t now,
                     int32_t timeShift, ResponseOutput* out, uint32_t* usedCounter);

void wipe_prepared(PreparedComputation& prepared);

// One response computation for application 1 or 2 on a DV whose token secret is in clear.
// now is the current UTC time in seconds (the caller reads the clock), timeShift is added.
// fields may be nullptr for an empty field list. On success the event counter is stored in
// dv when the flags use it. Returns 0 or a negative code; dv is changed only on success.
int compute_response(const uint8_t sv[56], uint8_t dv[56], int application,
                     const FieldSlots* fields, int32_t now, int32_t timeShift, ResponseOutput* out);

// The final checks of a computed response against the application's lengths: -5013 when
// a check character goes with a host code, -5011 / -5012 for lengths that differ.
int check_output_lengths(const uint8_t sv[56], int application, const ResponseOutput& out);

// The check character over a text (M = 16 for hexadecimal encoding, 10 otherwise).
char check_character(const char* text, size_t length, int modulus);

} // namespace vtkc
