/*
 * Converts between named token fields and raw record bytes. Each builder's bytes() starts from an
 * all-zero record and writes its fields at the offsets in sv and dv, so a byte without a field
 * stays 0. The big-endian and byte-array helpers do the copying in both directions, and code that
 * has only a finished record reads it back through the same offsets. The builders encipher
 * nothing: secrets go into the record just as the fields hold them.
 */
#pragma once
// Named-field builders for the two 56-byte token records: a test states the fields it cares
// about and takes valid defaults for the rest. Offsets and flag bits are the record layout of
// the token family.

#include "Hex.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vtest {

using Record = std::array<uint8_t, 56>;
using Block = std::array<uint8_t, 8>;
using Key16 = std::array<uint8_t, 16>;

namespace sv {
inline constexpr std::size_t kLength = 0;
inline constexpr std::size_t kVersion = 1;
inline constexpr std::size_t kSerialPrefix = 2; // three ASCII characters
inline constexpr std::size_t kStaticSecret = 5; // 16 bytes
inline constexpr std::size_t kActivationDataLength = 21;
inline constexpr std::size_t kActivationFormat = 22;
inline constexpr std::size_t kPasswordCheckMethod = 23;
inline constexpr std::size_t kMinPasswordLength = 24;
inline constexpr std::size_t kPasswordChangePolicy = 25;
inline constexpr std::size_t kPasswordTries = 26;
inline constexpr std::size_t kSecondaryTries = 27;
inline constexpr std::size_t kResultDisplaySeconds = 28;
inline constexpr std::size_t kDerivationRounds = 29;
inline constexpr std::size_t kErrorAction = 30;
// With the in-block offsets below, the block fills bytes 31-38: four flag bytes, then one byte
// each at 35, 36, 37 and 38.
inline constexpr std::size_t kApp1 = 31; // flags 31-34, then key, lengths, check, enabled
inline constexpr std::size_t kApp1Encoding = 39;
inline constexpr std::size_t kApp2 = 40;
inline constexpr std::size_t kDataFieldCount = 48;
// Not next to its block as for the first application: block 2 ends at 47 and the data field count
// takes 48.
inline constexpr std::size_t kApp2Encoding = 49;
inline constexpr std::size_t kActivationTries = 50;
inline constexpr std::size_t kApp1Options = 51;
inline constexpr std::size_t kApp2Options = 52;
// Offsets inside an application block.
inline constexpr std::size_t kAppDoubleLength = 4;
inline constexpr std::size_t kAppCodeLengths = 5;
inline constexpr std::size_t kAppCheckDigit = 6;
inline constexpr std::size_t kAppEnabled = 7;
} // namespace sv

namespace dv {
inline constexpr std::size_t kLength = 0;
inline constexpr std::size_t kState = 1;
inline constexpr std::size_t kSerialDigits = 2; // seven ASCII digits
inline constexpr std::size_t kActivationTriesLeft = 9;
inline constexpr std::size_t kTokenSecret = 10; // 16 bytes
// Fills bytes 34-37, so a small count shows only in byte 37.
inline constexpr std::size_t kApp1Counter = 34; // big-endian 32-bit
inline constexpr std::size_t kApp2Counter = 42;
inline constexpr std::size_t kPasswordCheck = 50; // 4 bytes
inline constexpr std::size_t kPasswordTriesLeft = 54;
inline constexpr std::size_t kSecondaryTriesLeft = 55;
} // namespace dv

// Algorithm flag bits of an application block (assembled big-endian word).
namespace flag {
inline constexpr uint32_t kFinalDes = 0x00000100;
inline constexpr uint32_t kDateMode = 0x00000200;
inline constexpr uint32_t kIvCombine = 0x00000400;
inline constexpr uint32_t kAut32Exor = 0x00000800;
inline constexpr uint32_t kIvR = 0x00001000;
inline constexpr uint32_t kEvent = 0x00002000;
inline constexpr uint32_t kIvL = 0x00004000;
inline constexpr uint32_t kTime = 0x00008000;
inline constexpr uint32_t kChal2 = 0x00010000;
inline constexpr uint32_t kChal1 = 0x00020000;
inline constexpr uint32_t kConcat = 0x00400000;
inline constexpr uint32_t kAes = 0x00800000;
inline constexpr uint32_t kTdes = 0x02000000;
inline constexpr uint32_t kOath = 0x04000000;
inline constexpr uint32_t kDecTimeDigit = 0x08000000;
inline constexpr uint32_t kDecEventDigit = 0x40000000;

// This and the next three helpers place small values between the single-bit flags, to be ORed with
// them. Each masks its argument first, so a value that is too large loses its high bits instead of
// setting a neighbouring flag. This one fills bits 0-3.
constexpr uint32_t timeShift(uint32_t s) {
    return s & 0xFu;
}
// Bits 4-7: 0xF gives 0xF0.
constexpr uint32_t padNibble(uint32_t n) {
    return (n & 0xFu) << 4;
}
// Bits 18-19, just above kChal1: 2 gives 0x00080000.
constexpr uint32_t chalFormat(uint32_t f) {
    return (f & 3u) << 18;
}
// Bits 20-21, just below kConcat: 1 gives 0x00100000.
constexpr uint32_t chalSeparator(uint32_t s) {
    return (s & 3u) << 20;
}
} // namespace flag

// Writes four bytes from out onwards; the caller must leave that much room.
inline void putBe32(uint8_t* out, uint32_t v) {
    out[0] = static_cast<uint8_t>(v >> 24);
    out[1] = static_cast<uint8_t>(v >> 16);
    out[2] = static_cast<uint8_t>(v >> 8);
    out[3] = static_cast<uint8_t>(v);
}

inline uint32_t getBe32(const uint8_t* in) {
    // Each byte is widened to unsigned before the shift. A plain uint8_t would be promoted to
    // signed int, and a first byte of 0x80 or more would then reach the sign bit.
    return (uint32_t{in[0]} << 24) | (uint32_t{in[1]} << 16) | (uint32_t{in[2]} << 8) |
           uint32_t{in[3]};
}

// Upper-case hexadecimal, two characters per byte, high nibble first.
using velotrix::test::toHex;

// N comes from the array passed in. Nothing checks the range, so offset + N must not exceed 56.
template <std::size_t N>
void putBytes(Record& record, std::size_t offset, const std::array<uint8_t, N>& bytes) {
    for (std::size_t i = 0; i < N; ++i) {
        record[offset + i] = bytes[i];
    }
}

// N cannot be deduced from the arguments, so callers name it, as in getBytes<16>. The result is a
// copy, and the same limit of 56 applies to offset + N.
template <std::size_t N>
std::array<uint8_t, N> getBytes(const Record& record, std::size_t offset) {
    std::array<uint8_t, N> bytes{};
    for (std::size_t i = 0; i < N; ++i) {
        bytes[i] = record[offset + i];
    }
    return bytes;
}

// One application's settings. All but outputEncoding are stored in the eight-byte block; the
// encoding has its own record byte elsewhere.
struct AppBlock {
    uint32_t flags = 0;
    uint8_t doubleLengthKey = 0;
    uint8_t responseLength = 8; // low nibble of the code-length byte, 0 meaning 16
    uint8_t hostLength = 0;     // high nibble
    uint8_t checkDigit = 0;
    uint8_t enabled = 1;
    // The numbering differs from AppParams::encoding in the response model, where 0 is hexadecimal
    // and 1 is decimal.
    uint8_t outputEncoding = 0; // 0 decimal, 1 hexadecimal, 2 decimal of the halves

    uint8_t codeLengths() const {
        // The host length goes in the high nibble: host 4 with response 8 gives 0x48. A response
        // length of 16 masks to 0, so host 4 with response 16 gives 0x40.
        return static_cast<uint8_t>(((hostLength & 0x0F) << 4) | (responseLength & 0x0F));
    }
};

inline constexpr Key16 kDefaultStaticSecret = {0x3B, 0x1C, 0x8A, 0x75, 0xE0, 0x49, 0xD2, 0x6F,
                                               0x91, 0x0E, 0xA7, 0x54, 0xC3, 0x2D, 0xB8, 0x66};

struct StaticVectorFields {
    // 0x38 is 56, the size of the whole record.
    uint8_t length = 0x38;
    uint8_t version = 3;
    std::array<char, 3> serialPrefix = {'V', 'T', 'X'};
    Key16 staticSecret = kDefaultStaticSecret;
    uint8_t activationDataLength = 146;
    uint8_t activationFormat = 0xD2;
    uint8_t passwordCheckMethod = 2;
    uint8_t minPasswordLength = 4;
    uint8_t passwordChangePolicy = 1;
    uint8_t passwordTries = 3;
    uint8_t secondaryTries = 5;
    uint8_t resultDisplaySeconds = 30;
    uint8_t passwordDerivationRounds = 0;
    uint8_t errorAction = 0;
    AppBlock app1;
    AppBlock app2;
    uint8_t dataFieldCount = 0;
    uint8_t activationTries = 3;
    uint8_t app1Options = 0;
    uint8_t app2Options = 0;

    // Renders the fields without checking them, so a test can build a record with values out of
    // range. Bytes 53-55 have no field and stay 0.
    Record bytes() const {
        Record r{};
        r[sv::kLength] = length;
        r[sv::kVersion] = version;
        for (std::size_t i = 0; i < 3; ++i) {
            r[sv::kSerialPrefix + i] = static_cast<uint8_t>(serialPrefix[i]);
        }
        putBytes(r, sv::kStaticSecret, staticSecret);
        r[sv::kActivationDataLength] = activationDataLength;
        r[sv::kActivationFormat] = activationFormat;
        r[sv::kPasswordCheckMethod] = passwordCheckMethod;
        r[sv::kMinPasswordLength] = minPasswordLength;
        r[sv::kPasswordChangePolicy] = passwordChangePolicy;
        r[sv::kPasswordTries] = passwordTries;
        r[sv::kSecondaryTries] = secondaryTries;
        r[sv::kResultDisplaySeconds] = resultDisplaySeconds;
        r[sv::kDerivationRounds] = passwordDerivationRounds;
        r[sv::kErrorAction] = errorAction;
        putApp(r, sv::kApp1, app1);
        // Written apart from putApp because the encoding byte is at a different distance from each
        // block: 8 after the start of block 1, 9 after the start of block 2.
        r[sv::kApp1Encoding] = app1.outputEncoding;
        putApp(r, sv::kApp2, app2);
        r[sv::kDataFieldCount] = dataFieldCount;
        r[sv::kApp2Encoding] = app2.outputEncoding;
        r[sv::kActivationTries] = activationTries;
        r[sv::kApp1Options] = app1Options;
        r[sv::kApp2Options] = app2Options;
        return r;
    }

private:
    // o is the start of the block, either kApp1 or kApp2; the four flag bytes come first, so the
    // remaining offsets begin at 4.
    static void putApp(Record& r, std::size_t o, const AppBlock& app) {
        putBe32(&r[o], app.flags);
        r[o + sv::kAppDoubleLength] = app.doubleLengthKey;
        r[o + sv::kAppCodeLengths] = app.codeLengths();
        r[o + sv::kAppCheckDigit] = app.checkDigit;
        r[o + sv::kAppEnabled] = app.enabled;
    }
};

struct DynamicVectorFields {
    uint8_t length = 0x38;
    uint8_t state = 1;
    // Kept as text so that a test can give characters that are not digits; bytes() copies the
    // character codes unchanged.
    std::string serialDigits = "1234567";
    uint8_t activationTriesLeft = 3;
    Key16 tokenSecret{};
    uint32_t app1Counter = 0;
    uint32_t app2Counter = 0;
    std::array<uint8_t, 4> passwordCheck{};
    uint8_t passwordTriesLeft = 3;
    uint8_t secondaryTriesLeft = 5;

    // Bytes 26-33, 38-41 and 46-49 have no field here and stay 0.
    Record bytes() const {
        Record r{};
        r[dv::kLength] = length;
        r[dv::kState] = state;
        // A shorter string leaves the remaining digit bytes at 0, and characters after the seventh
        // are ignored.
        for (std::size_t i = 0; i < 7 && i < serialDigits.size(); ++i) {
            r[dv::kSerialDigits + i] = static_cast<uint8_t>(serialDigits[i]);
        }
        r[dv::kActivationTriesLeft] = activationTriesLeft;
        putBytes(r, dv::kTokenSecret, tokenSecret);
        putBe32(&r[dv::kApp1Counter], app1Counter);
        putBe32(&r[dv::kApp2Counter], app2Counter);
        putBytes(r, dv::kPasswordCheck, passwordCheck);
        r[dv::kPasswordTriesLeft] = passwordTriesLeft;
        r[dv::kSecondaryTriesLeft] = secondaryTriesLeft;
        return r;
    }
};

// The ten-character serial number: SV 2-4 followed by DV 2-8.
inline std::string serialNumber(const Record& svRecord, const Record& dvRecord) {
    // The result has ten characters even when record bytes are 0, since a zero byte is appended as
    // a character and does not end the string.
    std::string serial;
    for (std::size_t i = 0; i < 3; ++i) {
        serial += static_cast<char>(svRecord[sv::kSerialPrefix + i]);
    }
    for (std::size_t i = 0; i < 7; ++i) {
        serial += static_cast<char>(dvRecord[dv::kSerialDigits + i]);
    }
    return serial;
}

// Gives 112 characters, two for each of the 56 bytes.
inline std::string vectorText(const Record& record) {
    return toHex(record);
}

} // namespace vtest
