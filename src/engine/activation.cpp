// Offline and online activation: the code check that turns a serial number and activation
// code into the token secret, and the activation core around it.
#include "activation.h"

#include "codec.h"
#include "crypto/block.h"
#include "crypto/sha1.h"
#include "crypto/tdes.h"
#include "password.h"
#include "vectors.h"
#include "vtkc/vtkc.h"

#include <cstring>

namespace vtkc {

// Folds the ten serial bytes into the eight of a cipher block. Sums are cut to 8 bits, so bytes 7
// and 9 give 16, while 200 and 100 give 44. serial[8] goes into the sum in mask[5] and also stands
// alone in mask[6]. check_code uses the mask for every decryption or encryption under the static
// secret, so changing the fold changes which codes are accepted.
void serial_mask(const uint8_t serial[10], uint8_t mask[8]) {
    mask[0] = serial[0];
    mask[1] = serial[1];
    mask[2] = serial[2];
    mask[3] = static_cast<uint8_t>(serial[3] + serial[4]);
    mask[4] = static_cast<uint8_t>(serial[5] + serial[6]);
    mask[5] = static_cast<uint8_t>(serial[7] + serial[8]);
    mask[6] = serial[8];
    mask[7] = serial[9];
}

// The key is the first 16 of SHA-1's 20 bytes. The length is capped here without an error, so
// split_activation_data has check_activation_password refuse longer passwords first. The digest is
// wiped because it contains the key.
void transport_key(const char* activationPassword, uint8_t key[16]) {
    const size_t length = bounded_length(activationPassword, VTKC_MAX_ACTIVATION_PASSWORD_LENGTH);
    uint8_t digest[20];
    sha1(reinterpret_cast<const uint8_t*>(activationPassword), length, digest);
    std::memcpy(key, digest, 16);
    secure_wipe(digest, sizeof digest);
}

} // namespace vtkc

using namespace vtkc;

namespace {

constexpr size_t SV_TEXT_LENGTH = VTKC_VECTOR_TEXT_LENGTH;
// The SV text has 112 characters and the seven serial digits count twice, which makes 126. One
// code part of 16 or 20 characters brings this to 142 or 146, two parts to 158 or 166.
constexpr size_t ALLOWED_TOTALS[] = {142, 146, 158, 166};
// Longer texts than the longest total cannot take part in an allowed total.
constexpr size_t LENGTH_LIMIT = 167;

bool is_allowed_total(size_t total) {
    for (size_t allowed : ALLOWED_TOTALS) {
        if (total == allowed) {
            return true;
        }
    }
    return false;
}

// Borrowed pointers, valid for one activation call. A null transportKey means that the code parts
// are already in clear. Of initialPassword and keyText exactly one must be set, which
// activation_core enforces.
struct ActivationInput {
    const char* serial;
    const char* code1;
    const char* code2; // nullptr or empty: absent
    const uint8_t* transportKey;
    const char* initialPassword;
    const char* keyText;
};

// One code part as 8 bytes: 16 hexadecimal or 20 decimal characters.
bool read_code_part(const char* text, uint8_t out[8]) {
    // The bound is one more than the longest valid part, so a text of 25 characters counts as 21
    // and is refused instead of passing as 20.
    const size_t length = bounded_length(text, 21);
    if (length == 16) {
        hex_to_bytes_unchecked(text, out, 8);
        return true;
    }
    if (length == 20) {
        decimal20_to_bytes(text, out);
        return true;
    }
    return false;
}

// Both applications share the one token secret, so it needs its second half as soon as either of
// them asks for double length.
bool any_double_length(const uint8_t s[56]) {
    return s[sv::APP1 + sv::APP_DOUBLE_LENGTH] == 1 || s[sv::APP2 + sv::APP_DOUBLE_LENGTH] == 1;
}

// Decides what a code that failed the parity test costs. A blank token, or an SV that allows no
// tries, gets a plain rejection and no count changes. Otherwise the tries left are used up first:
// with 2 left, two wrong codes return VTKC_ERR_WRONG_CODE and leave 1 and then 0, and the third
// one triggers the SV's error action.
int reject_code(const uint8_t s[56], uint8_t d[56]) {
    if (d[dv::STATE] == dv::STATE_BLANK || s[sv::ACTIVATION_TRIES] == 0) {
        return VTKC_ERR_CODE_REJECTED;
    }
    if (d[dv::ACTIVATION_TRIES_LEFT] > 0) {
        --d[dv::ACTIVATION_TRIES_LEFT];
        return VTKC_ERR_WRONG_CODE;
    }
    if (s[sv::ERROR_ACTION] == 0) {
        VTKC_EraseDynamicVector(d);
        return VTKC_ERR_WRONG_CODE_ERASED;
    }
    // Error action 1 or 2: the activation completes, and every later response is wrong.
    d[dv::STATE] = dv::STATE_ACTIVATION_ERROR;
    std::memset(d + dv::TOKEN_SECRET, 0, 16);
    // VTKC_OK lets activation_core go on to the password or key step as after a right code.
    return VTKC_OK;
}

// Checks the serial and code against the SV (secret in clear) and fills the token secret.
int check_code(const uint8_t s[56], uint8_t d[56], const ActivationInput& input) {
    for (int i = 0; i < VTKC_SERIAL_DIGITS; ++i) {
        d[dv::SERIAL_DIGITS + i] = char_code(input.serial[i]);
    }
    // The test runs on the converted characters held in the DV, because those are the bytes that
    // enter the mask below.
    for (int i = 0; i < VTKC_SERIAL_DIGITS; ++i) {
        if (!is_decimal_digit(static_cast<char>(d[dv::SERIAL_DIGITS + i]))) {
            return VTKC_ERR_SERIAL_NOT_DIGITS;
        }
    }
    // split_activation_data leaves an empty string for one-part data, so empty has to mean the
    // same as nullptr.
    const bool hasPart2 = input.code2 != nullptr && input.code2[0] != '\0';
    uint8_t part1[8];
    uint8_t part2[8] = {};
    if (!read_code_part(input.code1, part1)) {
        return VTKC_ERR_CODE1_LENGTH;
    }
    if (hasPart2 && !read_code_part(input.code2, part2)) {
        return VTKC_ERR_CODE2_LENGTH;
    }
    // Only online activation passes a transport key. The parts are deciphered in place and without
    // a mask, before the static secret is applied to them.
    if (input.transportKey != nullptr) {
        tdes_decrypt_masked(input.transportKey, part1, part1, 8, nullptr);
        if (hasPart2) {
            tdes_decrypt_masked(input.transportKey, part2, part2, 8, nullptr);
        }
    }

    const bool doubleLength = any_double_length(s);
    const bool twoPartCode = (s[sv::ACTIVATION_FORMAT] & sv::FORMAT_TWO_PARTS) != 0;
    // The 20 decimal digits of a part stand for its 8 bytes, so C1 is part 1 and C2 part 2.
    uint8_t c1[8];
    uint8_t c2[8] = {};
    std::memcpy(c1, part1, 8);
    // A second part that the SV has no use for is still checked for its length, but then ignored.
    if (doubleLength && twoPartCode && hasPart2) {
        std::memcpy(c2, part2, 8);
    }

    // The full serial is the SV's three-byte prefix followed by the seven digits stored in the DV.
    uint8_t serial[10];
    std::memcpy(serial, s + sv::SERIAL_PREFIX, 3);
    std::memcpy(serial + 3, d + dv::SERIAL_DIGITS, 7);
    uint8_t q[8];
    serial_mask(serial, q);

    const uint8_t* staticSecret = s + sv::STATIC_SECRET;
    uint8_t d1[8];
    tdes_decrypt_masked(staticSecret, c1, d1, 8, q);
    uint8_t d2[8] = {};
    // The first half of the secret is its own check: it must come out as a DES key with odd parity
    // in every byte. For example 0x01, with one bit set, passes and 0x03, with two, does not. A
    // wrong serial digit can show up here too, because it alters the mask.
    const bool accepted = has_odd_parity(d1, 8);
    if (accepted && doubleLength) {
        // With a two-part code the second half is deciphered from its own part. With a one-part
        // code it is derived from the first part by running the cipher in the other direction. Its
        // parity is set, not tested, so it has no influence on acceptance.
        if (twoPartCode) {
            tdes_decrypt_masked(staticSecret, c2, d2, 8, q);
        } else {
            tdes_encrypt_masked(staticSecret, c1, d2, 8, q);
        }
        set_odd_parity(d2, 8);
    }
    int result = VTKC_OK;
    if (accepted) {
        // 0x38 is 56, the size of the record. An accepted code also refills the tries, and
        // activation_core relies on that count to recognise success. For single length the second
        // half of the token secret stays zero.
        d[dv::LENGTH] = 0x38;
        d[dv::ACTIVATION_TRIES_LEFT] = s[sv::ACTIVATION_TRIES];
        std::memcpy(d + dv::TOKEN_SECRET, d1, 8);
        std::memcpy(d + dv::TOKEN_SECRET + 8, d2, 8);
    } else {
        result = reject_code(s, d);
    }
    secure_wipe(part1, sizeof part1);
    secure_wipe(part2, sizeof part2);
    secure_wipe(c1, sizeof c1);
    secure_wipe(c2, sizeof c2);
    secure_wipe(d1, sizeof d1);
    secure_wipe(d2, sizeof d2);
    return result;
}

// The code is checked before the password and key arguments, so a wrong code can cost a try even
// when those arguments are unusable. A right code has already filled the token secret by the time
// a later step fails; run_core_and_write_back then puts the old secret back.
int activation_core(uint8_t s[56], uint8_t d[56], const ActivationInput& input) {
    const int checked = check_code(s, d, input);
    if (checked != VTKC_OK) {
        return checked;
    }
    int code = VTKC_OK;
    if (input.initialPassword != nullptr) {
        if (input.keyText != nullptr) {
            return VTKC_ERR_PASSWORD_AND_KEY;
        }
        code = VTKC_ChangePassword(s, d, nullptr, input.initialPassword);
    } else {
        if (input.keyText == nullptr) {
            return VTKC_ERR_NO_PASSWORD_NO_KEY;
        }
        if (!is_key_text(input.keyText)) {
            return VTKC_ERR_KEY_TEXT;
        }
        code = VTKC_ChangeKey(s, d, nullptr, input.keyText);
    }
    if (code != VTKC_OK) {
        return code;
    }
    // A token in the error state becomes active only when its tries equal the SV's count.
    // check_code sets them equal for an accepted code, whereas reject_code enters the error state
    // with 0 tries left and a nonzero SV count. That keeps a token with a wrong code in the error
    // state.
    const uint8_t state = d[dv::STATE];
    if (state == dv::STATE_BLANK || (state == dv::STATE_ACTIVATION_ERROR &&
                                     d[dv::ACTIVATION_TRIES_LEFT] == s[sv::ACTIVATION_TRIES])) {
        d[dv::STATE] = dv::STATE_ACTIVE;
    }
    return VTKC_OK;
}

// Runs the core on working copies and writes both records back whatever the result. A
// failed activation may have left a secret in clear in the copies (the static secret of the
// code check, or a token secret derived before a later step failed): the secret bytes then
// go back as the caller passed them, or zero where the error action erased the token.
int run_core_and_write_back(uint8_t s[56], uint8_t d[56], uint8_t callerSv[56],
                            uint8_t callerDv[56], const ActivationInput& input) {
    const int result = activation_core(s, d, input);
    if (result != VTKC_OK) {
        // This has to happen before the copies below, while the caller's records still hold their
        // old secrets.
        std::memcpy(s + sv::STATIC_SECRET, callerSv + sv::STATIC_SECRET, 16);
        if (result != VTKC_ERR_WRONG_CODE_ERASED) {
            std::memcpy(d + dv::TOKEN_SECRET, callerDv + dv::TOKEN_SECRET, 16);
        }
    }
    // Writing back after a failure is what makes the lowered try count last. Without it each wrong
    // code would meet the same count again and the error action would never be reached.
    std::memcpy(callerSv, s, 56);
    std::memcpy(callerDv, d, 56);
    secure_wipe(s, 56);
    secure_wipe(d, 56);
    return result;
}

int check_activation_password(const char* password) {
    if (password == nullptr) {
        return VTKC_ERR_ACTIVATION_PASSWORD;
    }
    // Counting one past the maximum tells a password that is too long from one of exactly the
    // maximum length.
    const size_t length = bounded_length(password, VTKC_MAX_ACTIVATION_PASSWORD_LENGTH + 1);
    if (length == 0 || length > VTKC_MAX_ACTIVATION_PASSWORD_LENGTH) {
        return VTKC_ERR_ACTIVATION_PASSWORD;
    }
    return VTKC_OK;
}

struct ActivationData {
    size_t length;
    size_t partLength; // 16 hexadecimal or 20 decimal characters
    bool twoParts;
};

// The length alone fixes the layout, since 126 characters come before the code: 146 leaves 20, one
// decimal part, and 158 leaves 32, two hexadecimal parts of 16.
bool read_layout(const char* data, ActivationData& layout) {
    layout.length = bounded_length(data, LENGTH_LIMIT);
    switch (layout.length) {
    case 142:
        layout = {142, 16, false};
        return true;
    case 146:
        layout = {146, 20, false};
        return true;
    case 158:
        layout = {158, 16, true};
        return true;
    case 166:
        layout = {166, 20, true};
        return true;
    default:
        return false;
    }
}

// The serial follows the 112 characters of the SV text and takes two characters per digit, so the
// code starts at 112 + 14 = 126.
constexpr size_t SERIAL_POSITION = 112;
constexpr size_t CODE_POSITION = 126;

// Splits activation data into the SV (secret deciphered with the transport key), the serial
// and the code parts; the core of VTKC_ActivateEx.
int split_activation_data(const char* data, const char* password, uint8_t s[56], char serial[8],
                          char code1[21], char code2[21], uint8_t key[16]) {
    ActivationData layout{};
    if (!read_layout(data, layout)) {
        return VTKC_ERR_ACTIVATION_LENGTH;
    }
    const int passwordCode = check_activation_password(password);
    if (passwordCode != VTKC_OK) {
        return passwordCode;
    }
    transport_key(password, key);
    VTKC_VectorFromTextUnchecked(data, s);
    // In activation data the static secret is enciphered with the transport key. It is put in
    // clear before the check, so that the check and later check_code see the same form as in
    // offline activation.
    tdes_decrypt_masked(key, s + sv::STATIC_SECRET, s + sv::STATIC_SECRET, 16, nullptr);
    const int svCode = VTKC_CheckStaticVector(s);
    if (svCode != VTKC_OK) {
        return svCode;
    }
    for (size_t i = 0; i < VTKC_SERIAL_DIGITS; ++i) {
        // Only the second character of each pair is taken: the digits lie at 113, 115 and so on up
        // to 125.
        serial[i] = data[SERIAL_POSITION + 2 * i + 1];
    }
    serial[VTKC_SERIAL_DIGITS] = '\0';
    const size_t part2Position = CODE_POSITION + layout.partLength;
    std::memcpy(code1, data + CODE_POSITION, layout.partLength);
    code1[layout.partLength] = '\0';
    code2[0] = '\0';
    if (layout.twoParts) {
        // Both two-part layouts satisfy this: 126 + 16 + 16 = 158 and 126 + 20 + 20 = 166. It
        // keeps the copy below within the data if the layout table and the positions ever drift
        // apart.
        if (layout.length != part2Position + layout.partLength) {
            return VTKC_ERR_ACTIVATION_LENGTH;
        }
        std::memcpy(code2, data + part2Position, layout.partLength);
        code2[layout.partLength] = '\0';
    }
    return VTKC_OK;
}

} // namespace

extern "C" int VTKC_ActivateOffline(const char* sv_text, const char* serial, const char* code1,
                                    const char* code2, const char* initial_password,
                                    const char* key_text, uint8_t sv[VTKC_VECTOR_SIZE],
                                    uint8_t dv[VTKC_VECTOR_SIZE]) {
    if (sv_text == nullptr) {
        return VTKC_MISSING_SV_TEXT;
    }
    if (serial == nullptr) {
        return VTKC_MISSING_SERIAL;
    }
    if (code1 == nullptr) {
        return VTKC_MISSING_CODE1;
    }
    if (sv == nullptr) {
        return VTKC_ERR_MISSING_SV;
    }
    if (dv == nullptr) {
        return VTKC_ERR_MISSING_DV;
    }
    const size_t svTextLength = bounded_length(sv_text, LENGTH_LIMIT);
    const size_t serialLength = bounded_length(serial, LENGTH_LIMIT);
    // The separate texts are measured as if joined into activation data, hence the doubled serial:
    // 112 + 2 * 7 + 16 = 142. Each count stops at 167, so a very long argument is not scanned to
    // its end.
    size_t total = svTextLength + 2 * serialLength + bounded_length(code1, LENGTH_LIMIT);
    if (code2 != nullptr) {
        total += bounded_length(code2, LENGTH_LIMIT);
    }
    // A short SV text or serial could make an allowed total while the reads below need
    // 112 and 7 characters.
    if (!is_allowed_total(total) || svTextLength < SV_TEXT_LENGTH ||
        serialLength < VTKC_SERIAL_DIGITS) {
        return VTKC_ERR_ACTIVATION_LENGTH;
    }
    uint8_t s[56];
    VTKC_VectorFromTextUnchecked(sv_text, s);
    const int svCode = VTKC_CheckStaticVector(s);
    if (svCode != VTKC_OK) {
        // The secret in the SV text is in clear, so the copy is wiped on this early return too.
        secure_wipe(s, sizeof s);
        return svCode;
    }
    uint8_t d[56];
    // The DV is an input as well: its state and remaining tries decide how a wrong code is
    // handled.
    std::memcpy(d, dv, 56);
    const ActivationInput input{serial, code1, code2, nullptr, initial_password, key_text};
    return run_core_and_write_back(s, d, sv, dv, input);
}

// Only splits and deciphers the data; the code is not checked and no DV is involved. The outputs
// are written on success alone, and all except sv may be nullptr. The code parts come out still
// enciphered, and the key in transport_key_out is the one that deciphers them.
extern "C" int VTKC_ActivateEx(const char* activation_data, uint8_t sv[VTKC_VECTOR_SIZE],
                               const char* activation_password, char serial[VTKC_SERIAL_DIGITS + 1],
                               char code1[VTKC_CODE_PART_DIGITS + 1],
                               char code2[VTKC_CODE_PART_DIGITS + 1],
                               uint8_t transport_key_out[VTKC_TRANSPORT_KEY_SIZE]) {
    if (activation_data == nullptr) {
        return VTKC_ERR_MISSING_ACTIVATION_DATA;
    }
    if (sv == nullptr) {
        return VTKC_ERR_MISSING_SV;
    }
    uint8_t s[56];
    char serialText[VTKC_SERIAL_DIGITS + 1];
    char part1[VTKC_CODE_PART_DIGITS + 1];
    char part2[VTKC_CODE_PART_DIGITS + 1];
    uint8_t key[16];
    const int code = split_activation_data(activation_data, activation_password, s, serialText,
                                           part1, part2, key);
    if (code == VTKC_OK) {
        std::memcpy(sv, s, 56);
        if (serial != nullptr) {
            std::memcpy(serial, serialText, sizeof serialText);
        }
        if (code1 != nullptr) {
            std::memcpy(code1, part1, sizeof part1);
        }
        if (code2 != nullptr) {
            std::memcpy(code2, part2, sizeof part2);
        }
        if (transport_key_out != nullptr) {
            std::memcpy(transport_key_out, key, 16);
        }
    }
    secure_wipe(s, sizeof s);
    secure_wipe(key, sizeof key);
    return code;
}

extern "C" int VTKC_ActivateOnline(const char* activation_data, const char* activation_password,
                                   const char* initial_password, const char* key_text,
                                   uint8_t sv[VTKC_VECTOR_SIZE], uint8_t dv[VTKC_VECTOR_SIZE]) {
    if (activation_data == nullptr) {
        return VTKC_ERR_MISSING_ACTIVATION_DATA;
    }
    if (sv == nullptr) {
        return VTKC_ERR_MISSING_SV;
    }
    if (dv == nullptr) {
        return VTKC_ERR_MISSING_DV;
    }
    uint8_t s[56];
    char serial[VTKC_SERIAL_DIGITS + 1];
    char part1[VTKC_CODE_PART_DIGITS + 1];
    char part2[VTKC_CODE_PART_DIGITS + 1];
    uint8_t key[16];
    const int code =
        split_activation_data(activation_data, activation_password, s, serial, part1, part2, key);
    // Leaving here, before the write-back, keeps both of the caller's records unchanged when the
    // data or the password is refused.
    if (code != VTKC_OK) {
        secure_wipe(s, sizeof s);
        secure_wipe(key, sizeof key);
        return code;
    }
    uint8_t d[56];
    std::memcpy(d, dv, 56);
    // The key goes along because split_activation_data deciphers only the static secret;
    // check_code deciphers the code parts with it.
    const ActivationInput input{serial, part1, part2, key, initial_password, key_text};
    const int result = run_core_and_write_back(s, d, sv, dv, input);
    secure_wipe(key, sizeof key);
    return result;
}
