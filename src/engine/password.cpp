// Password rules, key derivation, check value, verification with its try counter, password
// change and re-keying.
#include "password.h"

#include "codec.h"
#include "crypto/block.h"
#include "crypto/md5.h"
#include "vectors.h"
#include "vtkc/vtkc.h"

#include <cstring>

namespace vtkc {

namespace {

constexpr uint8_t CHECK_ZERO = 0;
constexpr uint8_t CHECK_DIGIT_SUM = 1;
constexpr uint8_t CHECK_MD5 = 2;

// The zeros after the packed bytes matter: digit_sum_check reads all 16 bytes, whatever the count.
struct PackedPassword {
    uint8_t bytes[16]; // packed bytes, then zeros
    size_t count;      // m / 2
};

// Digits map to 0-9 and 'A' to 65 - 55 = 10. The mask keeps one nibble, so two results can be
// packed into a byte for any character.
uint8_t password_nibble(char c) {
    const unsigned code = char_code(c);
    return static_cast<uint8_t>((code < 58 ? code - 48 : code - 55) & 0x0F);
}

// Two characters per byte, first in the high nibble; an odd length is completed with 'D'.
PackedPassword pack_password(const char* password) {
    PackedPassword packed{};
    const size_t n = bounded_length(password, VTKC_MAX_PASSWORD_LENGTH);
    // Rounds up, so "123" gives count 2 and the bytes 0x12 0x3D.
    packed.count = (n + 1) / 2;
    for (size_t i = 0; i < packed.count; ++i) {
        const char high = password[2 * i];
        const char low = 2 * i + 1 < n ? password[2 * i + 1] : 'D';
        packed.bytes[i] = static_cast<uint8_t>((password_nibble(high) << 4) | password_nibble(low));
    }
    return packed;
}

// Sums whole bytes, not decimal digits, doubling those at even positions and taking 9 off once if
// the double exceeds 9. For 0x12 0x3D: 18 doubles to 36, less 9 is 27, plus 61 is 88, and 88 % 16
// stores 8. Only check[0] is written, so the caller must clear the rest.
int digit_sum_check(const PackedPassword& packed, uint8_t check[4]) {
    unsigned sum = 0;
    for (size_t j = 0; j < 16; ++j) {
        unsigned v = packed.bytes[j];
        if (j % 2 == 0) {
            v *= 2;
            if (v > 9) {
                v -= 9;
            }
        }
        sum += v;
    }
    // The sum is 0 only when all packed bytes are 0, as for "0000". A larger sum divisible by 16
    // still stores 0 and succeeds.
    if (sum == 0) {
        return VTKC_ERR_CHECK_SUM_ZERO;
    }
    check[0] = static_cast<uint8_t>(sum % 16);
    return VTKC_OK;
}

// For "123" the hashed input is 12 3D 00 00, and the first four digest bytes become the check
// value.
void md5_check(const PackedPassword& packed, uint8_t check[4]) {
    // m bytes: the packed bytes followed by as many zero bytes.
    uint8_t input[32] = {};
    std::memcpy(input, packed.bytes, packed.count);
    uint8_t digest[16];
    md5(input, 2 * packed.count, digest);
    std::memcpy(check, digest, 4);
    secure_wipe(input, sizeof input);
    secure_wipe(digest, sizeof digest);
}

} // namespace

int check_password_rules(const uint8_t s[56], const char* password) {
    // Looking one character past the maximum lets a too long password be told from one of exactly
    // the maximum length.
    const size_t length = bounded_length(password, VTKC_MAX_PASSWORD_LENGTH + 1);
    // Length 0 is refused even if the SV's minimum is 0, because derive_password_key divides by
    // the packed count.
    if (length == 0 || length > VTKC_MAX_PASSWORD_LENGTH || length < s[sv::MIN_PASSWORD_LENGTH]) {
        return VTKC_ERR_PASSWORD_RULES;
    }
    for (size_t i = 0; i < length; ++i) {
        if (!is_password_char(password[i])) {
            return VTKC_ERR_PASSWORD_RULES;
        }
    }
    return VTKC_OK;
}

// Encrypts the repeated password bytes under a key made from the same bytes and the serial digits,
// so the result depends on the token as well as the password. The password must have passed
// check_password_rules, and the serial fields must stay unchanged for the same key to come out
// again.
void derive_password_key(const uint8_t s[56], const uint8_t d[56], const char* password,
                         uint8_t key[16]) {
    PackedPassword packed = pack_password(password);
    uint8_t expanded[16];
    for (size_t i = 0; i < 16; ++i) {
        // Repeats the packed bytes starting from the second: 12 3D becomes 3D 12 3D 12 and so on.
        // A single byte just repeats.
        expanded[i] = packed.bytes[(i + 1) % packed.count];
    }
    uint8_t desKey[16];
    std::memcpy(desKey, expanded, 10);
    // The key takes serial bytes 1-6, while the mask below takes bytes 0-4 after the three prefix
    // bytes.
    std::memcpy(desKey + 10, d + dv::SERIAL_DIGITS + 1, 6);
    uint8_t mask[8];
    std::memcpy(mask, s + sv::SERIAL_PREFIX, 3);
    std::memcpy(mask + 3, d + dv::SERIAL_DIGITS, 5);
    tdes_encrypt_masked(desKey, expanded, key, 16, mask);
    secure_wipe(&packed, sizeof packed);
    secure_wipe(expanded, sizeof expanded);
    secure_wipe(desKey, sizeof desKey);
}

int password_check_value(const uint8_t s[56], const char* password, uint8_t check[4]) {
    // Clearing first gives all four bytes a defined value, since the digit sum sets one byte and
    // the default case sets none. Verification compares all four.
    std::memset(check, 0, 4);
    PackedPassword packed = pack_password(password);
    int code = VTKC_OK;
    switch (s[sv::CHECK_METHOD]) {
    case CHECK_DIGIT_SUM:
        code = digit_sum_check(packed, check);
        break;
    case CHECK_MD5:
        md5_check(packed, check);
        break;
    default: // CHECK_ZERO, the password-less token (15) and unvalidated methods
        static_cast<void>(CHECK_ZERO);
        break;
    }
    secure_wipe(&packed, sizeof packed);
    return code;
}

void rekey_secrets(uint8_t s[56], uint8_t d[56], const uint8_t* oldKey, const uint8_t newKey[16]) {
    // Both steps work on the same bytes, so the old encipherment must come off before the new one
    // goes on. A given oldKey must be the key the secrets are under.
    if (oldKey != nullptr) {
        decipher_secrets(s, d, oldKey);
    }
    encipher_secrets(s, d, newKey);
}

} // namespace vtkc

using namespace vtkc;

namespace {

// Applies a verification's outcome to the working DV and returns the result.
int apply_verification(const uint8_t s[56], uint8_t d[56], bool match) {
    // A reference, so assigning to state changes the working DV.
    uint8_t& state = d[dv::STATE];
    if (match) {
        // A match ends password error mode but not an activation error, which is kept and
        // returned. Both try counters are refilled in either case.
        state = state == dv::STATE_ACTIVATION_ERROR ? dv::STATE_ACTIVATION_ERROR : dv::STATE_ACTIVE;
        d[dv::PASSWORD_TRIES_LEFT] = s[sv::PASSWORD_TRIES];
        d[dv::SECONDARY_TRIES_LEFT] = s[sv::SECONDARY_TRIES];
        return state;
    }
    if (state == dv::STATE_PASSWORD_ERROR) {
        return state; // no try is counted in password error mode
    }
    // The error action runs on the first mismatch after the counter has reached 0: with 3 tries,
    // three mismatches return VTKC_ERR_WRONG_PASSWORD and the fourth gets here with 0 left.
    if (d[dv::PASSWORD_TRIES_LEFT] > 0) {
        --d[dv::PASSWORD_TRIES_LEFT];
        return VTKC_ERR_WRONG_PASSWORD;
    }
    switch (s[sv::ERROR_ACTION]) {
    case 0:
        VTKC_EraseDynamicVector(d);
        return VTKC_OK;
    case 1:
        // An activation error takes precedence and is not replaced by password error mode.
        if (state != dv::STATE_ACTIVATION_ERROR) {
            state = dv::STATE_PASSWORD_ERROR;
        }
        return state;
    default: // 2, and values an unvalidated SV may hold, go on silently
        return state;
    }
}

} // namespace

// Works on a copy of the DV and writes it back once the outcome is applied. Null arguments and
// passwords that break the rules return earlier, so they cost no try and leave dv and key_text as
// they were. Past that point key_text is filled on a mismatch too.
extern "C" int VTKC_VerifyPassword(const uint8_t sv[VTKC_VECTOR_SIZE], uint8_t dv[VTKC_VECTOR_SIZE],
                                   const char* password, char key_text[VTKC_KEY_TEXT_LENGTH + 1]) {
    if (sv == nullptr) {
        return VTKC_ERR_MISSING_SV;
    }
    if (dv == nullptr) {
        return VTKC_ERR_MISSING_DV;
    }
    if (password == nullptr) {
        return VTKC_ERR_MISSING_PASSWORD;
    }
    if (key_text == nullptr) {
        return VTKC_ERR_MISSING_KEY;
    }
    if (check_password_rules(sv, password) != VTKC_OK) {
        return VTKC_ERR_PASSWORD_RULES;
    }
    uint8_t d[56];
    std::memcpy(d, dv, 56);
    uint8_t check[4];
    if (password_check_value(sv, password, check) != VTKC_OK) {
        // A digit sum of zero is no error here: it is compared as four zero bytes and handled like
        // any other outcome. VTKC_ChangePassword refuses such a password instead.
        std::memset(check, 0, sizeof check);
    }
    const bool match = std::memcmp(check, d + vtkc::dv::PASSWORD_CHECK, 4) == 0;

    uint8_t key[16];
    // Derived before the outcome is applied, because the key needs the serial digits in d and
    // error action 0 calls the erase on d.
    derive_password_key(sv, d, password, key);
    key_bytes_to_text(key, key_text);
    secure_wipe(key, sizeof key);

    const int result = apply_verification(sv, d, match);
    std::memcpy(dv, d, 56);
    return result;
}

// Moves the secrets from one key to another without writing a check value or try counters. All
// checks come before rekey_secrets, so an error return leaves both records unchanged.
extern "C" int VTKC_ChangeKey(uint8_t sv[VTKC_VECTOR_SIZE], uint8_t dv[VTKC_VECTOR_SIZE],
                              const char* old_key, const char* new_key) {
    if (sv == nullptr) {
        return VTKC_ERR_MISSING_SV;
    }
    if (dv == nullptr) {
        return VTKC_ERR_MISSING_DV;
    }
    if (new_key == nullptr) {
        return VTKC_ERR_MISSING_KEY;
    }
    // A null or empty old key means the secrets are in clear; the blank state is then accepted.
    const bool hasOldKey = old_key != nullptr && old_key[0] != '\0';
    uint8_t oldKey[16] = {};
    if (hasOldKey) {
        if (dv[vtkc::dv::STATE] == vtkc::dv::STATE_BLANK) {
            return VTKC_ERR_REKEY_NOT_ACTIVE;
        }
        if (!is_key_text(old_key)) {
            return VTKC_ERR_KEY_TEXT;
        }
        key_text_to_bytes(old_key, oldKey);
    }
    if (!is_key_text(new_key)) {
        return VTKC_ERR_KEY_TEXT;
    }
    uint8_t newKey[16];
    key_text_to_bytes(new_key, newKey);
    rekey_secrets(sv, dv, hasOldKey ? oldKey : nullptr, newKey);
    secure_wipe(oldKey, sizeof oldKey);
    secure_wipe(newKey, sizeof newKey);
    return VTKC_OK;
}

// Re-keys the secrets from the old password's key to the new one's, then stores the new check
// value. A null old_password means the secrets are in clear, but an empty one fails the rules. A
// given old_password must be the one the secrets are under: only its length and characters are
// tested here.
extern "C" int VTKC_ChangePassword(uint8_t sv[VTKC_VECTOR_SIZE], uint8_t dv[VTKC_VECTOR_SIZE],
                                   const char* old_password, const char* new_password) {
    if (sv == nullptr) {
        return VTKC_ERR_MISSING_SV;
    }
    if (dv == nullptr) {
        return VTKC_ERR_MISSING_DV;
    }
    if (new_password == nullptr) {
        return VTKC_ERR_MISSING_PASSWORD;
    }
    uint8_t oldKey[16] = {};
    if (old_password != nullptr) {
        if (dv[vtkc::dv::STATE] == vtkc::dv::STATE_BLANK) {
            return VTKC_ERR_CHANGE_NOT_ACTIVE;
        }
        if (check_password_rules(sv, old_password) != VTKC_OK) {
            return VTKC_ERR_PASSWORD_RULES;
        }
        derive_password_key(sv, dv, old_password, oldKey);
    }
    if (check_password_rules(sv, new_password) != VTKC_OK) {
        secure_wipe(oldKey, sizeof oldKey);
        return VTKC_ERR_PASSWORD_RULES;
    }
    uint8_t check[4];
    // Computed before anything is written, so a new password with a zero digit sum, such as
    // "0000", is refused with both records intact.
    const int checkCode = password_check_value(sv, new_password, check);
    if (checkCode != VTKC_OK) {
        secure_wipe(oldKey, sizeof oldKey);
        return checkCode;
    }
    uint8_t newKey[16];
    derive_password_key(sv, dv, new_password, newKey);
    rekey_secrets(sv, dv, old_password != nullptr ? oldKey : nullptr, newKey);
    // The check value must change together with the key, or the next verification would compare
    // the new password with the old value. The state byte is not set here; a later match in
    // VTKC_VerifyPassword does that.
    std::memcpy(dv + vtkc::dv::PASSWORD_CHECK, check, 4);
    dv[vtkc::dv::PASSWORD_TRIES_LEFT] = sv[vtkc::sv::PASSWORD_TRIES];
    dv[vtkc::dv::SECONDARY_TRIES_LEFT] = sv[vtkc::sv::SECONDARY_TRIES];
    secure_wipe(oldKey, sizeof oldKey);
    secure_wipe(newKey, sizeof newKey);
    return VTKC_OK;
}
