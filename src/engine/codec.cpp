/*
 * Converts between text and bytes, in hexadecimal and decimal. Checking is separate from decoding:
 * the readers of whole texts compute a value from whatever characters they get, so a caller that
 * needs strict input has to run a test such as is_key_text beforehand. Decimal arithmetic is
 * unsigned 32-bit and wraps instead of failing.
 */
#include "codec.h"

#include "vtkc/vtkc.h"

namespace vtkc {

bool is_password_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || is_decimal_digit(c) || c == '.';
}

uint8_t hex_value(char c) {
    if (is_decimal_digit(c)) {
        return static_cast<uint8_t>(c - '0');
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<uint8_t>(c - 'A' + 10);
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<uint8_t>(c - 'a' + 10);
    }
    // Lies outside 0 to 15, so a caller can tell it from a digit, unless it masks the result: &
    // 0x0F makes it 15.
    return 255;
}

size_t bounded_length(const char* text, size_t limit) {
    size_t length = 0;
    while (length < limit && text[length] != '\0') {
        ++length;
    }
    return length;
}

void bytes_to_hex(const uint8_t* bytes, size_t length, char* out) {
    static constexpr char digits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < length; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    out[2 * length] = '\0';
}

namespace {
// The unvalidated nibble rule of the engine-side reader.
uint8_t raw_nibble(char c) {
    const unsigned code = char_code(c);
    // 'a' (97) gives 42, whose low four bits are 10, so lower case decodes as well; 'g' gives 48
    // and thus 0.
    return static_cast<uint8_t>((code < 58 ? code - 48 : code - 55) & 0x0F);
}
} // namespace

void hex_to_bytes_unchecked(const char* text, uint8_t* out, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        out[i] = static_cast<uint8_t>((raw_nibble(text[2 * i]) << 4) | raw_nibble(text[2 * i + 1]));
    }
}

bool is_key_text(const char* text) {
    for (size_t i = 0; i < 32; ++i) {
        // A terminator is no hexadecimal digit, so a shorter text ends the loop there and is not
        // read further.
        if (!is_upper_hex_digit(text[i])) {
            return false;
        }
    }
    return text[32] == '\0';
}

void key_text_to_bytes(const char* keyText, uint8_t key[16]) {
    hex_to_bytes_unchecked(keyText, key, 16);
}

void key_bytes_to_text(const uint8_t key[16], char keyText[33]) {
    bytes_to_hex(key, 16, keyText);
}

namespace {
uint32_t decimal10_value(const char* digits) {
    uint32_t value = 0;
    for (int i = 0; i < 10; ++i) {
        // "4294967296" wraps to 0, so bytes_to_decimal20 would give back ten zeros for it.
        value = value * 10u + static_cast<uint32_t>(char_code(digits[i])) - 48u;
    }
    return value;
}

void format_decimal10(uint32_t value, char* out) {
    for (int i = 9; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10u);
        value /= 10u;
    }
}
} // namespace

void decimal20_to_bytes(const char* digits, uint8_t out[8]) {
    write_be32(out, decimal10_value(digits));
    write_be32(out + 4, decimal10_value(digits + 10));
}

void bytes_to_decimal20(const uint8_t bytes[8], char out[21]) {
    format_decimal10(read_be32(bytes), out);
    format_decimal10(read_be32(bytes + 4), out + 10);
    out[20] = '\0';
}

int format_unsigned(uint32_t value, char* out) {
    char reversed[10];
    int count = 0;
    // Tested at the end so that 0 still yields one digit; the largest value, 4294967295, just
    // fills the ten places.
    do {
        reversed[count++] = static_cast<char>('0' + value % 10u);
        value /= 10u;
    } while (value != 0);
    for (int i = 0; i < count; ++i) {
        out[i] = reversed[count - 1 - i];
    }
    out[count] = '\0';
    return count;
}

} // namespace vtkc

// Used by the store for the time shift text.
extern "C" int32_t VTKC_DecimalTextToNumber(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    size_t length = 0;
    while (text[length] != '\0') {
        ++length;
    }
    uint32_t sum = 0;
    uint32_t power = 1;
    for (size_t i = length; i-- > 0;) {
        const unsigned code = static_cast<uint8_t>(text[i]);
        if (code == '-') {
            // The text is read from the right, so a minus negates what has been summed so far:
            // "-15" goes 5, 15, -15, while "1-5" goes 5, -5, 5.
            sum = 0u - sum;
        } else {
            sum += (code - 48u) * power;
            power *= 10u;
        }
    }
    return static_cast<int32_t>(sum);
}
