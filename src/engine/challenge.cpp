/*
 * Checks the data fields and turns them into 8-byte blocks for the cipher chain. validate_fields
 * has to run first: it upper-cases the texts and cuts off check characters in place, and
 * gen_crypto_chal relies on the lengths it wrote without validating again. A field either becomes
 * a block of its own or, with CHAL_CONCAT, is joined to its neighbours, bytes short of a full
 * block travelling in the workbuffer's carry. Both ways end in append_block, which clears the
 * block, so only the first one appended mixes in what the caller left there.
 */
#include "challenge.h"

#include "codec.h"
#include "pipeline.h"
#include "vtkc/vtkc.h"

#include <cstring>

namespace vtkc {

namespace {

constexpr int MAX_FIELD_LENGTH = 16;
// A field without a terminator among its first 17 positions is too long.
constexpr int SCAN_LIMIT = 17;

bool ends_field(char c) {
    return c == '\0' || c == ' ';
}

bool in_alphabet(char c, bool letters) {
    if (is_decimal_digit(c)) {
        return true;
    }
    return letters ? (c >= 'A' && c <= 'Z') : (c >= 'A' && c <= 'F');
}

void xor_half(uint8_t block[8], const uint8_t challenge[32], size_t offset) {
    for (size_t i = offset; i < offset + 4; ++i) {
        block[i] ^= challenge[i];
    }
}

char to_upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The field list ends at a field that is empty or starts with a space.
bool field_is_absent(const FieldSlots& fields, int index) {
    // The bound is tested first, so asking about the slot after the last one does not index the
    // array.
    return index >= VTKC_FIELD_COUNT || ends_field(fields[index][0]);
}

int validate_field(const FieldDescriptor& descriptor, bool letters, char* field, int& length) {
    if (descriptor.minLength < 0 || descriptor.minLength > MAX_FIELD_LENGTH) {
        return VTKC_ERR_FIELD_MIN_RANGE;
    }
    if (descriptor.maxLength < 0 || descriptor.maxLength > MAX_FIELD_LENGTH) {
        return VTKC_ERR_FIELD_MAX_RANGE;
    }
    int position = 0;
    for (; position < SCAN_LIMIT; ++position) {
        if (ends_field(field[position])) {
            break;
        }
        // Runs before the alphabet test and writes to the caller's buffer, so a field that is
        // rejected later may already be partly upper-cased.
        field[position] = to_upper(field[position]);
        if (!in_alphabet(field[position], letters)) {
            return VTKC_ERR_FIELD_ALPHABET;
        }
    }
    if (position == SCAN_LIMIT) {
        return VTKC_ERR_FIELD_TOO_LONG;
    }
    length = descriptor.checkCharacter ? position - 1 : position;
    // An empty field with a check character has length -1 here; as minLength is at least 0, it is
    // rejected before field[length] is used.
    if (length < descriptor.minLength) {
        return VTKC_ERR_FIELD_TOO_SHORT;
    }
    if (length > descriptor.maxLength) {
        return VTKC_ERR_FIELD_TOO_LONG;
    }
    if (descriptor.checkCharacter) {
        const char given = field[length];
        // The check character is overwritten even if the comparison fails. Validating the same
        // field twice would therefore take its last data character for the check character.
        field[length] = '\0';
        if (given != check_character(field, static_cast<size_t>(length), 10)) {
            return VTKC_ERR_FIELD_CHECK;
        }
    }
    return VTKC_OK;
}

// Encodes one field into the first 8 bytes of the challenge buffer (not concatenated).
void encode_field(uint32_t format, uint8_t pad, const char* field, int length,
                  uint8_t challenge[32]) {
    switch (format) {
    case 0:   // hexadecimal, left-aligned
    case 3: { // hexadecimal, right-aligned
        // With "12345" and pad 0, format 3 gives first = 11 and the bytes 00 00 00 00 00 01 23 45;
        // format 0 with pad 15 gives 12 34 5F FF FF FF FF FF.
        const int first = format == 0 ? 0 : MAX_FIELD_LENGTH - length;
        for (int nibble = 0; nibble < MAX_FIELD_LENGTH; ++nibble) {
            const int index = nibble - first;
            const uint8_t value =
                (index >= 0 && index < length) ? (hex_value(field[index]) & 0x0F) : pad;
            uint8_t& byte = challenge[nibble / 2];
            byte = (nibble % 2 == 0) ? static_cast<uint8_t>(value << 4)
                                     : static_cast<uint8_t>(byte | value);
        }
        break;
    }
    default: { // six-bit text; the remaining bytes hold N in both nibbles (1) or 0x30 + N (2)
        const uint8_t fill = format == 1 ? static_cast<uint8_t>(pad * 17) : uint8_t(0x30 + pad);
        for (int j = 0; j < 8; ++j) {
            // Only the first 8 characters count. The mask turns 'A' (0x41) into 0x01 but leaves
            // '1' at 0x31.
            challenge[j] = j < length ? static_cast<uint8_t>(char_code(field[j]) & 0x3F) : fill;
        }
        break;
    }
    }
}

} // namespace

bool append_block(InputStream& stream, Workbuffer& work) {
    if (stream.length + 8 > InputStream::CAPACITY) {
        return false;
    }
    std::memcpy(stream.bytes + stream.length, work.block, 8);
    stream.length += 8;
    std::memset(work.block, 0, 8);
    return true;
}

int validate_fields(const AlgorithmParams& params, FieldSlots& fields, int lengths[8]) {
    const uint32_t flags = params.flags;
    const uint32_t format = flag_field(flags, CHAL_FORMAT);
    const bool letters = (flags & CHAL_CONCAT) != 0 || format == 1 || format == 2;
    for (int i = 0; i < VTKC_FIELD_COUNT; ++i) {
        lengths[i] = 0;
    }
    if (params.fieldCount < 0 || params.fieldCount > VTKC_FIELD_COUNT) {
        return VTKC_ERR_FIELD_COUNT;
    }
    // Fields behind an empty one are still validated, although gen_crypto_chal stops at the gap.
    for (int i = 0; i < params.fieldCount; ++i) {
        const int code = validate_field(params.fields[i], letters, fields[i], lengths[i]);
        if (code != VTKC_OK) {
            return code;
        }
    }
    return VTKC_OK;
}

int gen_crypto_chal(const AlgorithmParams& params, const FieldSlots& fields, const int lengths[8],
                    Workbuffer& work, InputStream& stream) {
    const uint32_t flags = params.flags;
    const uint8_t pad = static_cast<uint8_t>(flag_field(flags, PAD_NIBBLE));
    const uint32_t format = flag_field(flags, CHAL_FORMAT);
    const size_t separator = flag_field(flags, CHAL_SEPARATOR);
    const bool concatenated = (flags & CHAL_CONCAT) != 0;
    const uint8_t padByte = static_cast<uint8_t>(((flags >> 16) & 0x0F) * 16 + pad);

    // The body runs once even when fieldCount is 0; without concatenation that still appends one
    // block.
    for (int a = 0; a < VTKC_FIELD_COUNT; ++a) {
        const int length = lengths[a];
        work.lastField = a == params.fieldCount - 1 || field_is_absent(fields, a + 1);
        uint8_t challenge[32] = {};

        if (!concatenated) {
            encode_field(format, pad, fields[a], length, challenge);
            if ((flags & CHAL1_USED) != 0) {
                xor_half(work.block, challenge, 0);
            }
            if ((flags & CHAL2_USED) != 0) {
                xor_half(work.block, challenge, 4);
            }
            if (!append_block(stream, work)) {
                return VTKC_ERR_CHALLENGE_OVERFLOW;
            }
        } else {
            size_t used = work.carryCount;
            std::memcpy(challenge, work.carry, used);
            std::memcpy(challenge + used, fields[a], static_cast<size_t>(length));
            used += static_cast<size_t>(length);
            if (!work.lastField) {
                used += separator; // the bytes are already zero
            } else {
                while (used % 8 != 0) {
                    challenge[used++] = padByte;
                }
            }
            size_t consumed = 0;
            // Say 3 bytes are carried, the field has 7 and the separator is 1: 11 bytes give one
            // block and a carry of 3. As the last field it gets no separator, and its 10 bytes are
            // padded to 16, giving two blocks. A total of 0 takes no padding and appends nothing.
            for (; used - consumed >= 8; consumed += 8) {
                for (size_t i = 0; i < 8; ++i) {
                    work.block[i] ^= challenge[consumed + i];
                }
                if (!append_block(stream, work)) {
                    return VTKC_ERR_CHALLENGE_OVERFLOW;
                }
            }
            work.carryCount = used - consumed;
            std::memcpy(work.carry, challenge + consumed, work.carryCount);
        }

        const bool stop = field_is_absent(fields, a + 1) || a + 1 >= params.fieldCount;
        if (stop) {
            break;
        }
    }
    return VTKC_OK;
}

} // namespace vtkc
