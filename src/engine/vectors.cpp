// Static vector validation, the erase, and the text forms of the records.
#include "vectors.h"

#include "codec.h"
#include "crypto/block.h"
#include "crypto/tdes.h"
#include "vtkc/vtkc.h"

#include <cstring>
#include <initializer_list>

namespace vtkc {

namespace {

// Both secrets under one key schedule: four 8-byte blocks in ECB mode.
template <typename BlockFunction>
void transform_secrets(uint8_t svRecord[56], uint8_t dvRecord[56], const uint8_t key[16],
                       BlockFunction transform) {
    // The key is expanded once for all four blocks, and the schedule is wiped afterwards because
    // it is key material.
    TdesKeySchedule schedule;
    tdes_set_key2(&schedule, key);
    // In ECB mode no block depends on another, so each is transformed in place and their order
    // does not matter.
    for (uint8_t* block : {svRecord + sv::STATIC_SECRET, svRecord + sv::STATIC_SECRET + 8,
                           dvRecord + dv::TOKEN_SECRET, dvRecord + dv::TOKEN_SECRET + 8}) {
        transform(&schedule, block, block);
    }
    secure_wipe(&schedule, sizeof schedule);
}

} // namespace

// Changes both records in place, so it must run just once on enciphered records; a second call
// would decipher the clear secrets again and garble them.
void decipher_secrets(uint8_t svRecord[56], uint8_t dvRecord[56], const uint8_t key[16]) {
    transform_secrets(svRecord, dvRecord, key, tdes_decrypt_block);
}

// Undoes decipher_secrets when given the same key.
void encipher_secrets(uint8_t svRecord[56], uint8_t dvRecord[56], const uint8_t key[16]) {
    transform_secrets(svRecord, dvRecord, key, tdes_encrypt_block);
}

// A length of 16 or more deciphers both blocks, 8 to 15 only the first, and less than 8 leaves the
// record as it is. After a length of 8 the second half of the secret is still enciphered, so the
// caller must not use it as clear text.
void decipher_token_secret(uint8_t dvRecord[56], const uint8_t key[16], size_t length) {
    TdesKeySchedule schedule;
    tdes_set_key2(&schedule, key);
    uint8_t* secret = dvRecord + dv::TOKEN_SECRET;
    if (length >= 16) {
        tdes_decrypt_two_blocks(&schedule, secret, secret);
    } else if (length >= 8) {
        tdes_decrypt_block(&schedule, secret, secret);
    }
    secure_wipe(&schedule, sizeof schedule);
}

// The two error states count as activated as well, so a true result does not mean that the token
// is in STATE_ACTIVE.
bool is_activated_state(uint8_t state) {
    return state == dv::STATE_ACTIVE || state == dv::STATE_PASSWORD_ERROR ||
           state == dv::STATE_ACTIVATION_ERROR;
}

namespace {

// The error codes of one application, so that check_application can serve both and its result
// still tells which one failed.
struct ApplicationCodes {
    int response;
    int host;
    int lengths;
    int checkWithHost;
};

// Checks one application block; returns 0 or the first failing code.
int check_application(const uint8_t* s, int block, int encodingByte, bool checkFieldCount,
                      const ApplicationCodes& codes) {
    const uint8_t doubleLength = s[block + sv::APP_DOUBLE_LENGTH];
    const int lengths = s[block + sv::APP_LENGTHS];
    // One byte holds both lengths, the response in the low half and the host code in the high
    // half: 0x28 means a response of 8 and a host code of 2.
    const int response = lengths & 0x0F;
    const int host = lengths >> 4;
    if (doubleLength > 1) {
        return VTKC_ERR_SV_DOUBLE_LENGTH;
    }
    // A response length of 0 passes; only 1 to 3 is refused here.
    if (response >= 1 && response <= 3) {
        return codes.response;
    }
    if (host > 10) {
        return codes.host;
    }
    // Each length may be valid alone and the sum still too long: 0x6A is 10 + 6 = 16 and passes,
    // 0x7A is 10 + 7 = 17 and is refused.
    if (response + host > 16) {
        return codes.lengths;
    }
    // A check character and a host code exclude each other; check_output_lengths applies the same
    // rule to a computed response.
    if (s[block + sv::APP_CHECK_DIGIT] == 1 && host != 0) {
        return codes.checkWithHost;
    }
    // Eight is the number of slots in FieldSlots. Only the signature application takes data
    // fields, so the caller asks for this check only there.
    if (checkFieldCount && s[sv::FIELD_COUNT] > 8) {
        return VTKC_ERR_SV_FIELD_COUNT;
    }
    if (s[encodingByte] > 2) {
        return VTKC_ERR_SV_OUTPUT_ENCODING;
    }
    return VTKC_OK;
}

} // namespace

} // namespace vtkc

using namespace vtkc;

// The checks run in a fixed order and the first failure is returned, so a record with several bad
// values reports just one of them. The order therefore decides which code a caller sees.
extern "C" int VTKC_CheckStaticVector(const uint8_t s[VTKC_VECTOR_SIZE]) {
    if (s == nullptr) {
        return VTKC_ERR_MISSING_SV;
    }
    const uint8_t dataLength = s[sv::ACTIVATION_DATA_LENGTH];
    const uint8_t format = s[sv::ACTIVATION_FORMAT];
    const uint8_t method = s[sv::CHECK_METHOD];
    const uint8_t minPassword = s[sv::MIN_PASSWORD_LENGTH];
    if (s[sv::LENGTH] != 0x38) {
        return VTKC_ERR_SV_LENGTH;
    }
    if (s[sv::VERSION] < 3) {
        return VTKC_ERR_SV_VERSION;
    }
    if (dataLength != 0x8E && dataLength != 0x92 && dataLength != 0x9E && dataLength != 0xA6) {
        return VTKC_ERR_SV_DATA_LENGTH;
    }
    if (format != 0xE0 && format != 0xD0 && format != 0xD2 && format != 0xE2) {
        return VTKC_ERR_SV_ACTIVATION_FORMAT;
    }
    if (method != 2 && method != 0 && method != 1 && method != 15) {
        return VTKC_ERR_SV_CHECK_METHOD;
    }
    // 0 passes, as do 2 to 32; a minimum of 1 is refused.
    if (minPassword == 1 || minPassword > 32) {
        return VTKC_ERR_SV_MIN_PASSWORD;
    }
    if (s[sv::CHANGE_POLICY] > 2) {
        return VTKC_ERR_SV_CHANGE_POLICY;
    }
    if (s[sv::PASSWORD_TRIES] > 9) {
        return VTKC_ERR_SV_PASSWORD_TRIES;
    }
    // 15 is accepted besides the counts 0 to 9.
    if (s[sv::SECONDARY_TRIES] > 9 && s[sv::SECONDARY_TRIES] != 15) {
        return VTKC_ERR_SV_SECONDARY_TRIES;
    }
    if (s[sv::DISPLAY_SECONDS] > 200) {
        return VTKC_ERR_SV_DISPLAY_SECONDS;
    }
    if (s[sv::ERROR_ACTION] > 2) {
        return VTKC_ERR_SV_ERROR_ACTION;
    }
    // What differs between the two applications: where the block and its encoding byte lie,
    // whether the field count is checked, and the codes to report. Application 1 comes first, so
    // its errors win.
    const struct {
        int block;
        int encoding;
        bool checkFieldCount;
        ApplicationCodes codes;
    } applications[] = {
        {sv::APP1,
         sv::APP1_ENCODING,
         false,
         {VTKC_ERR_SV_APP1_RESPONSE, VTKC_ERR_SV_APP1_HOST, VTKC_ERR_SV_APP1_LENGTHS,
          VTKC_ERR_SV_APP1_CHECK_HOST}},
        {sv::APP2,
         sv::APP2_ENCODING,
         true,
         {VTKC_ERR_SV_APP2_RESPONSE, VTKC_ERR_SV_APP2_HOST, VTKC_ERR_SV_APP2_LENGTHS,
          VTKC_ERR_SV_APP2_CHECK_HOST}},
    };
    for (const auto& app : applications) {
        const uint8_t enabled = s[app.block + sv::APP_ENABLED];
        if (enabled > 1) {
            return VTKC_ERR_SV_APP_ENABLED;
        }
        // The block of a disabled application is not looked at further, so its lengths and
        // encoding may hold any value.
        if (enabled == 1) {
            const int code =
                check_application(s, app.block, app.encoding, app.checkFieldCount, app.codes);
            if (code != VTKC_OK) {
                return code;
            }
        }
    }
    if (s[sv::ACTIVATION_TRIES] > 9) {
        return VTKC_ERR_SV_ACTIVATION_TRIES;
    }
    return VTKC_OK;
}

// Overwrites the record in place. The four ranges clear 2 + 24 + 3 + 10 = 39 bytes and 17 are
// kept, which makes up the 56. The token secret at 10-25 lies inside the second range, so any
// change to these offsets must keep it covered.
extern "C" int VTKC_EraseDynamicVector(uint8_t d[VTKC_VECTOR_SIZE]) {
    if (d == nullptr) {
        return VTKC_ERR_MISSING_DV;
    }
    // Kept: serial digits 2-8 and the counters 33-37 and 41-45.
    std::memset(d + 0, 0, 2);
    std::memset(d + 9, 0, 24);
    std::memset(d + 38, 0, 3);
    std::memset(d + 46, 0, 10);
    return VTKC_OK;
}

// Returns how many whole bytes were read, so only VTKC_VECTOR_SIZE means a complete record. out is
// cleared first and must not be null; after a short or malformed text the bytes from the returned
// count on are zero.
extern "C" int VTKC_VectorFromText(const char* text, uint8_t out[VTKC_VECTOR_SIZE]) {
    std::memset(out, 0, VTKC_VECTOR_SIZE);
    if (text == nullptr) {
        return 0;
    }
    int count = 0;
    for (; count < VTKC_VECTOR_SIZE; ++count) {
        // The first digit is tested before the second is read, so the loop does not look past the
        // character that stopped it. A pair with one bad digit is dropped whole: "38Z" gives one
        // byte, 0x38.
        const uint8_t high = hex_value(text[2 * count]);
        if (high == 255) {
            break;
        }
        const uint8_t low = hex_value(text[2 * count + 1]);
        if (low == 255) {
            break;
        }
        out[count] = static_cast<uint8_t>((high << 4) | low);
    }
    return count;
}

// Reports no count, so a caller that must know whether the text was complete needs
// VTKC_VectorFromText.
extern "C" void VTKC_VectorFromTextUnchecked(const char* text, uint8_t out[VTKC_VECTOR_SIZE]) {
    hex_to_bytes_unchecked(text, out, VTKC_VECTOR_SIZE);
}

extern "C" void VTKC_VectorToText(const uint8_t vector[VTKC_VECTOR_SIZE],
                                  char out[VTKC_VECTOR_TEXT_LENGTH + 1]) {
    bytes_to_hex(vector, VTKC_VECTOR_SIZE, out);
}

extern "C" int VTKC_IsActivatedState(uint8_t state) {
    return vtkc::is_activated_state(state) ? 1 : 0;
}

// Only reads the record. A null record gives 0, the same result as no tries left.
extern "C" int VTKC_PasswordTriesLeft(const uint8_t dv[VTKC_VECTOR_SIZE]) {
    if (dv == nullptr) {
        return 0;
    }
    // States 2 and 3 are never written by the engine; the count is read in them all the same.
    switch (dv[vtkc::dv::STATE]) {
    case vtkc::dv::STATE_ACTIVE:
    case 2:
        return dv[vtkc::dv::PASSWORD_TRIES_LEFT];
    case 3:
        // In this state both counts are added: 2 and 3 left give 5.
        return dv[vtkc::dv::PASSWORD_TRIES_LEFT] + dv[vtkc::dv::SECONDARY_TRIES_LEFT];
    // Covers the blank state and both error states, which give 0 whatever the count bytes hold.
    default:
        return 0;
    }
}
