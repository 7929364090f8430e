// The two response operations: one-time password (application 1) and signature
// (application 2).
#include "codec.h"
#include "crypto/block.h"
#include "pipeline.h"
#include "vectors.h"
#include "vtkc/vtkc.h"

#include <cstring>

using namespace vtkc;

namespace {

int generate(uint8_t callerSv[56], uint8_t callerDv[56], int application, FieldSlots* fields,
             const char* keyText, int32_t timeShift, char* response, char* host) {
    if (!is_key_text(keyText)) {
        return VTKC_ERR_KEY_TEXT;
    }
    uint8_t key[16];
    key_text_to_bytes(keyText, key);
    uint8_t s[56];
    uint8_t d[56];
    std::memcpy(s, callerSv, 56);
    std::memcpy(d, callerDv, 56);
    decipher_secrets(s, d, key);

    ResponseOutput out{};
    const int code =
        compute_response(s, d, application, fields, VTKC_CurrentTime(), timeShift, &out);

    encipher_secrets(s, d, key);
    std::memcpy(callerSv, s, 56);
    std::memcpy(callerDv, d, 56);
    secure_wipe(key, sizeof key);
    secure_wipe(s, sizeof s);
    secure_wipe(d, sizeof d);

    response[0] = '\0';
    host[0] = '\0';
    if (code != VTKC_OK) {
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
    FieldSlots none = {};
    return generate(sv, dv, 1, &none, key_text, time_shift_seconds, response, host);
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
    // Validation rewrites the fields, so it works on a copy.
    FieldSlots working;
    std::memcpy(working, fields, sizeof working);
    const int code = generate(sv, dv, 2, &working, key_text, time_shift_seconds, response, host);
    secure_wipe(working, sizeof working);
    return code;
}
