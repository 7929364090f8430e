// The two response operations: one-time password (application 1) and signature
// (application 2).
#include "codec.h"
#include "crypto/block.h"
#include "params.h"
#include "pipeline.h"
#include "vectors.h"
#include "vtkc/vtkc.h"

#include <cstring>

using namespace vtkc;

namespace {

// A response reads only the token secret (with single DES only its first half): that alone
// is deciphered, into a working copy of the DV. What goes back to the caller is the caller's own
// bytes, with the event counter the computation stored; the enciphered secrets are never
// re-enciphered, so the records are exactly those a full decipher / re-encipher round would give.
int generate(const uint8_t callerSv[56], uint8_t callerDv[56], int application,
             const FieldSlots* fields, const char* keyText, int32_t timeShift, char* response,
             char* host) {
    if (!is_key_text(keyText)) {
        return VTKC_ERR_KEY_TEXT;
    }
    uint8_t key[16];
    key_text_to_bytes(keyText, key);
    uint8_t d[56];
    std::memcpy(d, callerDv, 56);
    decipher_token_secret(d, key, token_secret_bytes_read(derive_params(callerSv, application)));
    secure_wipe(key, sizeof key);

    ResponseOutput out{};
    const int code =
        compute_response(callerSv, d, application, fields, VTKC_CurrentTime(), timeShift, &out);
    const int counter = application_layout(application).counter;
    std::memcpy(callerDv + counter, d + counter, 4);
    secure_wipe(d, sizeof d);

    response[0] = '\0';
    host[0] = '\0';
    if (code != VTKC_OK) {
        secure_wipe(&out, sizeof out);
        return code;
    }
    std::memcpy(response, out.response, sizeof out.response);
    std::memcpy(host, out.host, sizeof out.host);
    // The lengths are checked after the records went back: a counted event stays counted.
    return check_output_lengths(callerSv, application, out);
}

} // namespace

extern "C" int VTKC_GenerateResponse(uint8_t sv[VTKC_VECTOR_SIZE], uint8_t dv[VTKC_VECTOR_SIZE],
                                     const char* key_text, int32_t time_shift_seconds,
                                     char response[VTKC_RESPONSE_CAPACITY],
                                     char host[VTKC_HOST_CODE_CAPACITY]) {
    if (sv == nullptr) {
        return VTKC_ERR_MISSING_SV;
    }
    if (dv == nullptr) {
        return VTKC_ERR_MISSING_DV;
    }
    if (response == nullptr) {
        return VTKC_ERR_MISSING_RESPONSE;
    }
    if (host == nullptr) {
        return VTKC_ERR_MISSING_HOST_CODE;
    }
    if (key_text == nullptr) {
        return VTKC_ERR_KEY_TEXT;
    }
    return generate(sv, dv, 1, nullptr, key_text, time_shift_seconds, response, host);
}

extern "C" int VTKC_GenerateSignature(uint8_t sv[VTKC_VECTOR_SIZE], uint8_t dv[VTKC_VECTOR_SIZE],
                                      const char fields[VTKC_FIELD_COUNT][VTKC_FIELD_SIZE],
                                      const char* key_text, int32_t time_shift_seconds,
                                      char response[VTKC_RESPONSE_CAPACITY],
                                      char host[VTKC_HOST_CODE_CAPACITY]) {
    if (sv == nullptr) {
        return VTKC_ERR_MISSING_SV;
    }
    if (dv == nullptr) {
        return VTKC_ERR_MISSING_DV;
    }
    if (fields == nullptr) {
        return VTKC_ERR_MISSING_FIELDS;
    }
    if (response == nullptr) {
        return VTKC_ERR_MISSING_RESPONSE;
    }
    if (host == nullptr) {
        return VTKC_ERR_MISSING_HOST_CODE;
    }
    if (key_text == nullptr) {
        return VTKC_ERR_KEY_TEXT;
    }
    FieldSlots slots;
    std::memcpy(slots, fields, sizeof slots);
    const int code = generate(sv, dv, 2, &slots, key_text, time_shift_seconds, response, host);
    secure_wipe(slots, sizeof slots);
    return code;
}
