// The response computation: input block, cipher chain and output shaping.
#include "pipeline.h"

#include "challenge.h"
#include "codec.h"
#include "crypto/block.h"
#include "crypto/des.h"
#include "date_permutation.h"
#include "vectors.h"
#include "vtkc/vtkc.h"

#include <cstring>

namespace vtkc {

namespace {

// Inputs of one computation that the later stages read again.
struct InputWords {
    uint8_t w1[4];
    uint8_t w2[4];
    uint32_t timeCounter; // T before the TIME_SHIFT shift
    uint32_t shiftedTime; // t, kept for the output stage
    uint8_t savedByte;    // date mode
};

bool has(uint32_t flags, uint32_t flag) {
    return (flags & flag) != 0;
}

// Two decimal digits of v in one byte, truncated: (v mod 10) + 16 * (v div 10).
uint8_t packed_decimal(int v) {
    return static_cast<uint8_t>((v % 10) + 16 * (v / 10));
}

void form_input_words(const AlgorithmParams& params, uint32_t counter, uint32_t t0,
                      InputWords& words) {
    std::memset(&words, 0, sizeof words);
    const uint32_t flags = params.flags;
    if (has(flags, DATE_MODE)) {
        VTKC_Calendar date{};
        VTKC_BreakDownTime(static_cast<int32_t>(t0), &date);
        words.w1[3] = packed_decimal(date.year);
        words.w2[0] = packed_decimal(date.month + 1);
        words.w2[1] = packed_decimal(date.day);
        words.w2[2] = packed_decimal(date.hour);
        words.w2[3] = packed_decimal((date.minute * 60 + date.second) / 36);
        return;
    }
    if (has(flags, EVENT_USED) && has(flags, IV_L_USED)) {
        write_be32(words.w1, counter);
    }
    const bool fifteenSecondSteps = has(flags, OATH_USED) && flag_field(flags, TIME_SHIFT) > 7;
    words.timeCounter = fifteenSecondSteps ? t0 / 15u : t0 / 8u;
}

void gen_crypto_in(const AlgorithmParams& params, InputWords& words, Workbuffer& work) {
    std::memset(&work, 0, sizeof work);
    const uint32_t flags = params.flags;
    if (has(flags, IV_L_USED)) {
        std::memcpy(work.block, words.w1, 4);
    }
    if (has(flags, IV_R_USED)) {
        std::memcpy(work.block + 4, words.w2, 4);
    }
    if (has(flags, DATE_MODE)) {
        if (has(flags, LT_TI_USED)) {
            work.block[7] = work.block[6];
        }
        words.savedByte = work.block[7];
        return;
    }
    if (has(flags, LT_TI_USED)) {
        const uint32_t shift = flag_field(flags, TIME_SHIFT);
        const uint32_t bits = has(flags, OATH_USED) ? shift % 8u : shift;
        words.shiftedTime = words.timeCounter >> bits;
        uint8_t t[4];
        write_be32(t, words.shiftedTime);
        uint8_t* target = work.block + (has(flags, OATH_USED) ? 0 : 4);
        xor_bytes(target, t, 4);
    }
}

void gen_crypto_calc(const AlgorithmParams& params, ChainKeys& keys, const InputStream& stream,
                     uint8_t result[8]) {
    const uint32_t flags = params.flags;
    const size_t n = stream.length;
    if (has(flags, OATH_USED)) {
        uint8_t movingFactor[8] = {};
        if (n == 8) {
            std::memcpy(movingFactor + 4, stream.bytes, 4);
        } else {
            std::memcpy(movingFactor, stream.bytes + 8, 8);
        }
        // The key is stream bytes 4-7 followed by the token secret; its pads are kept for as
        // long as those four bytes stay the same.
        if (!keys.hmacReady || std::memcmp(keys.hmacPrefix, stream.bytes + 4, 4) != 0) {
            uint8_t key[20];
            std::memcpy(key, stream.bytes + 4, 4);
            std::memcpy(key + 4, keys.secret, 16);
            hmac_sha1_set_key(&keys.hmac, key, sizeof key);
            std::memcpy(keys.hmacPrefix, stream.bytes + 4, 4);
            keys.hmacReady = true;
            secure_wipe(key, sizeof key);
        }
        uint8_t out[10];
        oath_call_with_key(&keys.hmac, movingFactor, out);
        std::memcpy(result, out, 8);
        secure_wipe(out, sizeof out);
        return;
    }

    const bool tripleDes = has(flags, TDES_USED);
    const bool aes = has(flags, AES_USED);
    uint8_t x[8];
    std::memcpy(x, stream.bytes, 8);
    for (size_t p = 8; p <= n; p += 8) {
        if (aes) {
            aes_call_scheduled(&keys.aes, x, x);
        } else if (tripleDes) {
            des_encrypt_block(&keys.k1, x, x);
            des_decrypt_block(&keys.k2, x, x);
            des_encrypt_block(&keys.k1, x, x);
        } else {
            des_encrypt_block(&keys.k1, x, x);
        }
        if (p < n) {
            xor_bytes(x, stream.bytes + p, 8);
        }
    }
    if (!tripleDes && !aes) {
        if (params.doubleLength) {
            des_decrypt_block(&keys.k2, x, x);
        }
        if (params.doubleLength || has(flags, FINAL_DES)) {
            des_encrypt_block(&keys.k1, x, x);
        }
    }
    std::memcpy(result, x, 8);
    secure_wipe(x, sizeof x);
}

// K2 is the second half of the token secret.
bool uses_second_des_key(const AlgorithmParams& params) {
    return params.doubleLength || has(params.flags, TDES_USED);
}

// Only the keys the flags use: the HMAC pads wait for their key prefix.
void expand_keys(const AlgorithmParams& params, const uint8_t secret[16], ChainKeys& keys) {
    const uint32_t flags = params.flags;
    std::memcpy(keys.secret, secret, 16);
    keys.hmacReady = false;
    if (has(flags, OATH_USED)) {
        return;
    }
    if (has(flags, AES_USED)) {
        aes128_set_encrypt_key(&keys.aes, secret);
        return;
    }
    des_set_key(&keys.k1, secret);
    if (uses_second_des_key(params)) {
        des_set_key(&keys.k2, secret + 8);
    }
}

// Nibbles of 10 or more reduced by 10 (variant 0) or 6 (variant 1), high nibble first.
void decimalize(uint8_t r[10], int variant) {
    const int reduction = variant == 0 ? 10 : 6;
    for (int i = 0; i < 8; ++i) {
        int high = r[i] >> 4;
        int low = r[i] & 0x0F;
        if (high >= 10) {
            high -= reduction;
        }
        if (low >= 10) {
            low -= reduction;
        }
        r[i] = static_cast<uint8_t>((high << 4) | low);
    }
}

// R[0-3] and R[4-7] as two 10-digit numbers, 20 digits packed into R[0-9].
void decimal_form(uint8_t r[10]) {
    char digits[21];
    bytes_to_decimal20(r, digits);
    for (int i = 0; i < 10; ++i) {
        r[i] = static_cast<uint8_t>(((digits[2 * i] - '0') << 4) | (digits[2 * i + 1] - '0'));
    }
}

void decimal_form_moved(uint8_t r[10]) {
    decimal_form(r);
    std::memmove(r, r + 2, 8);
}

void set_high_nibble(uint8_t& byte, uint32_t value) {
    byte = static_cast<uint8_t>((byte & 0x0F) | (value << 4));
}

void set_low_nibble(uint8_t& byte, uint32_t value) {
    byte = static_cast<uint8_t>((byte & 0xF0) | value);
}

void date_scramble(uint8_t r[10]) {
    const std::array<uint8_t, 256>& permutation = date_permutation();
    uint8_t a = r[4];
    uint8_t b = r[5];
    uint8_t c = r[6];
    for (int round = 0; round < 6; ++round) {
        a = permutation[a];
        b = permutation[b];
        c = permutation[c];
        const uint8_t newA = static_cast<uint8_t>((c << 4) | (a >> 4));
        const uint8_t newB = static_cast<uint8_t>((a << 4) | (b >> 4));
        const uint8_t newC = static_cast<uint8_t>((b << 4) | (c >> 4));
        a = newA;
        b = newB;
        c = newC;
    }
    r[4] = a;
    r[5] = b;
    r[6] = c;
}

// Where the response and the host code are taken from in the 20 characters of the result.
enum class OutputCase {
    // Decimal halves without digit marks: both halves as 20 digits, read from the right.
    TwentyDigits,
    // The result in the encoding's digits, with the time, event and input word marks.
    Marked,
    // Date mode: the halves folded, encoded and scrambled through the date permutation.
    DateScrambled
};

// Copies H[first ... first + count - 1] and a terminator. Never past the 20 characters of H,
// and never more than the output holds: a longer request is cut (the final length check
// then reports it).
template <size_t Capacity>
void copy_range(const char* h, int first, int count, char (&out)[Capacity]) {
    size_t written = 0;
    for (int i = first; i < first + count && i < 20 && written + 1 < Capacity; ++i) {
        if (i >= 0) {
            out[written++] = h[i];
        }
    }
    out[written] = '\0';
}

OutputCase output_case(const AlgorithmParams& params) {
    const uint32_t flags = params.flags;
    const bool digitMarks = has(flags, DEC_TIME_DIGIT) || has(flags, DEC_EVENT_DIGIT);
    if (params.encoding == ENCODING_DECIMAL_HALVES && !digitMarks) {
        return OutputCase::TwentyDigits;
    }
    return has(flags, DATE_MODE) ? OutputCase::DateScrambled : OutputCase::Marked;
}

// AUT32_EXOR: the right half folded into the left one.
void fold_right_half_into_left(uint8_t result[10]) {
    for (int i = 0; i < 4; ++i) {
        result[i] ^= result[i + 4];
    }
}

// The encoding's digits; halves in decimal form moved to the start.
void encode_result(int encoding, int decimalVariant, uint8_t result[10]) {
    if (encoding == ENCODING_DECIMAL) {
        decimalize(result, decimalVariant);
    } else if (encoding == ENCODING_DECIMAL_HALVES) {
        decimal_form_moved(result);
    }
}

// The last digit of the time step in the first nibble, of the event counter in the second;
// in decimal halves only when the flag asks for it.
void mark_time_and_event_digits(const AlgorithmParams& params, const InputWords& words,
                                uint8_t result[10]) {
    const uint32_t flags = params.flags;
    const bool halves = params.encoding == ENCODING_DECIMAL_HALVES;
    if (has(flags, LT_TI_USED) && (!halves || has(flags, DEC_TIME_DIGIT))) {
        set_high_nibble(result[0], words.shiftedTime % 10u);
    }
    if (has(flags, EVENT_USED) && (!halves || has(flags, DEC_EVENT_DIGIT))) {
        set_low_nibble(result[0], read_be32(words.w1) % 10u);
    }
}

// IV_COMBINE: the input words W2 W1 added digit by digit (decimal) or XORed into the result.
void combine_input_words(int encoding, const InputWords& words, uint8_t result[10]) {
    uint8_t inputWords[8];
    std::memcpy(inputWords, words.w2, 4);
    std::memcpy(inputWords + 4, words.w1, 4);
    for (int i = 0; i < 8; ++i) {
        if (encoding == ENCODING_DECIMAL) {
            const int high = ((result[i] >> 4) + (inputWords[i] >> 4)) % 10;
            const int low = ((result[i] & 0x0F) + (inputWords[i] & 0x0F)) % 10;
            result[i] = static_cast<uint8_t>((high << 4) | low);
        } else {
            result[i] ^= inputWords[i];
        }
    }
}

void shape_marked(const AlgorithmParams& params, const InputWords& words, uint8_t result[10]) {
    encode_result(params.encoding, 0, result);
    mark_time_and_event_digits(params, words, result);
    if (has(params.flags, IV_COMBINE)) {
        combine_input_words(params.encoding, words, result);
    }
}

void shape_date_scrambled(const AlgorithmParams& params, const InputWords& words,
                          uint8_t result[10]) {
    result[2] ^= result[0];
    result[3] ^= result[1];
    result[4] ^= result[6];
    result[5] ^= result[7];
    encode_result(params.encoding, 1, result);
    result[6] = words.savedByte;
    date_scramble(result);
}

// The first character of the response in the result's text.
int response_start(OutputCase outputCase, int responseLength, int hostLength) {
    switch (outputCase) {
    case OutputCase::TwentyDigits:
        return 20 - responseLength;
    case OutputCase::Marked:
        return 0;
    case OutputCase::DateScrambled:
        break;
    }
    return hostLength + responseLength < 15 ? 14 - responseLength : hostLength;
}

// The first character of the host code: after the response, or before it where the response
// is read from the right.
int host_start(OutputCase outputCase, int responseLength, int hostLength) {
    switch (outputCase) {
    case OutputCase::TwentyDigits:
        return 20 - responseLength - hostLength;
    case OutputCase::Marked:
        return responseLength;
    case OutputCase::DateScrambled:
        break;
    }
    return hostLength + responseLength < 15 ? 14 - responseLength - hostLength : 0;
}

void gen_crypto_out(const AlgorithmParams& params, const InputWords& words,
                    const uint8_t cipherOut[8], ResponseOutput& out) {
    uint8_t result[10] = {};
    std::memcpy(result, cipherOut, 8);
    if (has(params.flags, AUT32_EXOR)) {
        fold_right_half_into_left(result);
    }
    const OutputCase outputCase = output_case(params);
    switch (outputCase) {
    case OutputCase::TwentyDigits:
        decimal_form(result);
        break;
    case OutputCase::Marked:
        shape_marked(params, words, result);
        break;
    case OutputCase::DateScrambled:
        shape_date_scrambled(params, words, result);
        break;
    }

    char resultText[21];
    bytes_to_hex(result, 10, resultText);
    const int responseLength = params.responseLength;
    const int hostLength = params.hostLength;
    copy_range(resultText, response_start(outputCase, responseLength, hostLength), responseLength,
               out.response);
    out.host[0] = '\0';
    if (hostLength >= 1 && hostLength <= 14 && hostLength + responseLength <= 20) {
        copy_range(resultText, host_start(outputCase, responseLength, hostLength), hostLength,
                   out.host);
    }
    secure_wipe(result, sizeof result);
}

} // namespace

char check_character(const char* text, size_t length, int modulus) {
    const int m = modulus;
    int p = m;
    for (size_t i = 0; i < length; ++i) {
        const int v = hex_value(text[i]);
        int s = p + v;
        // Repeated so that values of M or more (A-F under M = 10, or 255 for characters that
        // are no hexadecimal digit) stay inside the range.
        while (s > m) {
            s -= m;
        }
        p = 2 * s;
        while (p > m + 1) {
            p -= m + 1;
        }
    }
    int c = (m + 1) - p;
    if (c == m) {
        c = 0;
    }
    return static_cast<char>(c < 10 ? '0' + c : 'A' + (c - 10));
}

size_t token_secret_bytes_read(const AlgorithmParams& params) {
    const bool wholeSecret =
        has(params.flags, OATH_USED) || has(params.flags, AES_USED) || uses_second_des_key(params);
    return wholeSecret ? 16 : 8;
}

int prepare_computation(const uint8_t s[56], const uint8_t secret[16], int application,
                        const FieldSlots* fields, PreparedComputation* prepared) {
    PreparedComputation& p = *prepared;
    p.params = derive_params(s, application);
    const uint32_t flags = p.params.flags;
    p.counterOffset = application_layout(application).counter;
    std::memset(p.lengths, 0, sizeof p.lengths);
    if (fields != nullptr) {
        std::memcpy(p.fields, *fields, sizeof p.fields);
    } else {
        std::memset(p.fields, 0, sizeof p.fields);
    }
    std::memset(&p.keys, 0, sizeof p.keys);
    // Date mode with the event counter needs a caller-supplied value no operation offers.
    if (has(flags, DATE_MODE) && has(flags, EVENT_USED)) {
        return VTKC_ERR_ENHANCED_SG;
    }
    p.challenge = has(flags, CHAL1_USED) || has(flags, CHAL2_USED);
    if (p.challenge) {
        const int code = validate_fields(p.params, p.fields, p.lengths);
        if (code != VTKC_OK) {
            return code;
        }
    }
    expand_keys(p.params, secret, p.keys);
    return VTKC_OK;
}

int compute_prepared(PreparedComputation& p, uint32_t storedCounter, int32_t now, int32_t timeShift,
                     ResponseOutput* out, uint32_t* usedCounter) {
    out->response[0] = '\0';
    out->host[0] = '\0';
    const AlgorithmParams& params = p.params;
    const uint32_t flags = params.flags;
    const uint32_t counter = has(flags, EVENT_USED) ? storedCounter + 1u : 0u;
    *usedCounter = counter;
    const uint32_t t0 =
        has(flags, LT_TI_USED) ? static_cast<uint32_t>(now) + static_cast<uint32_t>(timeShift) : 0u;
    InputWords words{};
    form_input_words(params, counter, t0, words);

    Workbuffer work{};
    InputStream stream{};
    gen_crypto_in(params, words, work);
    if (p.challenge && params.fieldCount != 0) {
        const Workbuffer inputBlock = work;
        if (has(flags, OATH_USED)) {
            append_block(stream, work);
        }
        const int code = gen_crypto_chal(params, p.fields, p.lengths, work, stream);
        if (code != VTKC_OK) {
            secure_wipe(&stream, sizeof stream);
            return code;
        }
        // Fields that complete no block leave the input block as the stream's only block.
        if (stream.length == 0) {
            work = inputBlock;
            append_block(stream, work);
        }
    } else {
        append_block(stream, work);
    }

    uint8_t result[8];
    gen_crypto_calc(params, p.keys, stream, result);
    gen_crypto_out(params, words, result, *out);
    secure_wipe(result, sizeof result);
    secure_wipe(&stream, sizeof stream);

    if (params.appendCheck) {
        const size_t length = std::strlen(out->response);
        const int modulus = params.encoding == ENCODING_HEX ? 16 : 10;
        out->response[length] = check_character(out->response, length, modulus);
        out->response[length + 1] = '\0';
    }
    return VTKC_OK;
}

void wipe_prepared(PreparedComputation& p) {
    secure_wipe(&p, sizeof p);
}

int compute_response(const uint8_t s[56], uint8_t d[56], int application, const FieldSlots* fields,
                     int32_t now, int32_t timeShift, ResponseOutput* out) {
    out->response[0] = '\0';
    out->host[0] = '\0';
    if (d[dv::STATE] == dv::STATE_BLANK) {
        return VTKC_ERR_NOT_ACTIVATED;
    }
    PreparedComputation prepared;
    int code = prepare_computation(s, d + dv::TOKEN_SECRET, application, fields, &prepared);
    uint32_t counter = 0;
    if (code == VTKC_OK) {
        code = compute_prepared(prepared, read_be32(d + prepared.counterOffset), now, timeShift,
                                out, &counter);
    }
    if (code == VTKC_OK && has(prepared.params.flags, EVENT_USED)) {
        write_be32(d + prepared.counterOffset, counter);
    }
    wipe_prepared(prepared);
    return code;
}

int check_output_lengths(const uint8_t s[56], int application, const ResponseOutput& out) {
    const uint8_t* block = s + application_layout(application).block;
    const int l = block[sv::APP_LENGTHS] & 0x0F;
    const int h = block[sv::APP_LENGTHS] >> 4;
    const int c = block[sv::APP_CHECK_DIGIT];
    if (c != 0 && h != 0) {
        return VTKC_ERR_CHECK_WITH_HOST;
    }
    const size_t expectedResponse = static_cast<size_t>((l == 0 ? 16 : l) + (c != 0 ? 1 : 0));
    if (std::strlen(out.response) != expectedResponse) {
        return VTKC_ERR_RESPONSE_LENGTH;
    }
    if (std::strlen(out.host) != static_cast<size_t>(h)) {
        return VTKC_ERR_HOST_LENGTH;
    }
    return VTKC_OK;
}

} // namespace vtkc
