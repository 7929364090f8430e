// Offline and online activation. The activation codes are minted in the test with the
// libcrypto oracle: for a chosen secret half D with odd-parity bytes and the serial mask Q,
// the code part is C = 3DES-encrypt(static secret, D XOR Q).

#include "fixed_clock.h"
#include "oracle.h"
#include "response_model.h"
#include "token_oracle.h"
#include "token_records.h"

#include <cctype>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>
#include <vtkc/vtkc.h>

namespace vtest {
namespace {

constexpr const char* kSerial = "1234567";
// The same seven digits as ASCII codes in hexadecimal: '1' is 0x31, '7' is 0x37. The activation
// data carries the serial in this form, 14 characters long.
constexpr const char* kSerialHex = "31323334353637";
constexpr const char* kInitialPassword = "Init.42";
// Seals the token that exists before a re-activation. It differs from the initial password so that
// a replaced seal can be told from a kept one.
constexpr const char* kOldPassword = "Old.1234";
constexpr const char* kActivationPassword = "transport secret";
// The secret of an already active token. Being neither zero nor derivable from the minted codes,
// it shows whether a failed call kept, erased or replaced what was there.
constexpr Key16 kOldSecret = {0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02, 0x03, 0x04,
                              0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C};
constexpr Key16 kKeyTextKey = {0x55, 0x44, 0x33, 0x22, 0x11, 0x00, 0xFF, 0xEE,
                               0xDD, 0xCC, 0xBB, 0xAA, 0x99, 0x88, 0x77, 0x66};

// The first half of the token secret, built once on first use. Its bytes must have odd parity or
// the code check refuses the code: 0x4A has three set bits and already fits, while 0x9C has four
// and has to be adjusted.
const Block& secretHalf1() {
    static const Block half =
        model::withOddParity({0x4A, 0x13, 0x9C, 0x27, 0xE5, 0x70, 0xB8, 0x0D});
    return half;
}

// The second half, which reaches the token secret only with a two-part format and an application
// that uses a double-length key.
const Block& secretHalf2() {
    static const Block half =
        model::withOddParity({0x91, 0x2E, 0x5B, 0xC4, 0x07, 0xF3, 0x68, 0xAD});
    return half;
}

// Byte 0 has even parity: a code minted from it is rejected.
constexpr Block kBadHalf = {0x00, 0x13, 0x9D, 0x26, 0xE5, 0x70, 0xB9, 0x0D};

// Characters of the activation data: 112 for the 56-byte SV in hexadecimal, 14 for the serial,
// then the code parts. A hexadecimal part takes 16 and a decimal one 20, so 0xD0 gives 112 + 14 +
// 16 = 142 and 0xE2, the default branch, gives 112 + 14 + 40 = 166.
int dataLength(uint8_t format) {
    switch (format) {
    case 0xD0:
        return 142;
    case 0xD2:
        return 146;
    case 0xE0:
        return 158;
    default:
        return 166;
    }
}

// A doubleLengthApp of 1 or 2 gives that application a double-length key, and 0 gives it to
// neither. The largest data length, 166, still fits the one-byte field.
StaticVectorFields activationSv(uint8_t format = 0xD2, int doubleLengthApp = 0) {
    StaticVectorFields fields;
    fields.activationFormat = format;
    fields.activationDataLength = static_cast<uint8_t>(dataLength(format));
    fields.app1.doubleLengthKey = doubleLengthApp == 1 ? 1 : 0;
    fields.app2.doubleLengthKey = doubleLengthApp == 2 ? 1 : 0;
    fields.activationTries = 3;
    return fields;
}

// The mask depends on the prefix in the SV as well as on the typed serial, so codes have to be
// minted from the same fields that are later passed to the activation.
Block serialMaskFor(const StaticVectorFields& fields, const std::string& serial = kSerial) {
    std::string serial10(fields.serialPrefix.begin(), fields.serialPrefix.end());
    return model::serialMask(serial10 + serial);
}

// One double-length application is enough, because both applications share a single token secret.
bool usesDoubleLength(const StaticVectorFields& f) {
    return f.app1.doubleLengthKey == 1 || f.app2.doubleLengthKey == 1;
}

// The 8-byte code parts the code check works on, and the token secret they must give.
struct Codes {
    Block part1{};
    // Empty when only one part is typed, which is different from a part whose bytes are zero.
    std::optional<Block> part2;
    Key16 tokenSecret{};
};

// Mints the code parts and works out the secret the engine should derive from them. Deciphering C
// and applying Q again gives back D, so the first half is simply half1. Passing kBadHalf gives a
// well-formed code that fails the parity check; the tokenSecret returned with it is then not a
// value to expect.
Codes mintCodes(const StaticVectorFields& f, bool twoParts, const Block& half1 = secretHalf1()) {
    const Block q = serialMaskFor(f);
    Codes codes;
    codes.part1 = model::mintCodePart(f.staticSecret, half1, q);
    if (twoParts) {
        codes.part2 = model::mintCodePart(f.staticSecret, secretHalf2(), q);
    }
    // Stays zero when both applications use single-length keys, even if a second part was minted.
    Block expectedHalf2{};
    if (usesDoubleLength(f)) {
        // Bit 0x20 separates the two-part formats 0xE0 and 0xE2 from 0xD0 and 0xD2.
        if (f.activationFormat & 0x20) {
            const Block c2 = codes.part2 ? *codes.part2 : Block{};
            // Parity is forced after deciphering. For a minted second part this changes nothing,
            // as secretHalf2 is odd already, but the zero block used for a missing part deciphers
            // to bytes of unknown parity.
            expectedHalf2 =
                model::withOddParity(oracle::xorBlocks(oracle::tdesDecrypt(f.staticSecret, c2), q));
        } else {
            // With one part the second half has no code of its own. It comes from enciphering C
            // XOR Q, so the first part alone determines all 16 bytes.
            expectedHalf2 = model::withOddParity(
                oracle::tdesEncrypt(f.staticSecret, oracle::xorBlocks(codes.part1, q)));
        }
    }
    codes.tokenSecret = oracle::concat(half1, expectedHalf2);
    return codes;
}

using model::codeText;

// A recognisable pattern for a whole record, which makes any byte written by a call show up in a
// comparison.
Record filled(uint8_t value) {
    Record r;
    r.fill(value);
    return r;
}

// Checks an accepted activation with the initial password on a DV that was fresh.
void expectActivated(const Record& sv, const Record& dv, const StaticVectorFields& f,
                     const Key16& tokenSecret, uint8_t expectedState = 1) {
    // The key is derived from the records as the call left them, so a wrong serial or a wrong SV
    // byte that enters the derivation would also spoil the secrets below.
    const Key16 key = model::passwordKey(sv, dv, kInitialPassword);
    EXPECT_EQ(model::tokenSecretUnder(dv, key), tokenSecret);
    EXPECT_EQ(model::staticSecretUnder(sv, key), f.staticSecret);
    Record expectedSv = f.bytes();
    // The stored static secret is enciphered and cannot equal the clear one. Its bytes are copied
    // into the expected record so that the comparison covers the rest of the SV exactly; the
    // secret itself was checked above by deciphering it.
    putBytes(expectedSv, sv::kStaticSecret, getBytes<16>(sv, sv::kStaticSecret));
    EXPECT_EQ(sv, expectedSv);
    // 0x38 is 56, the size of the record in bytes.
    EXPECT_EQ(dv[dv::kLength], 0x38);
    EXPECT_EQ(dv[dv::kState], expectedState);
    // The digits are stored without a terminator, hence the explicit length of 7.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&dv[dv::kSerialDigits]), 7), kSerial);
    // The three try counters must be refilled from the limits in the SV, whatever the DV held
    // before.
    EXPECT_EQ(dv[dv::kActivationTriesLeft], f.activationTries);
    EXPECT_EQ(getBytes<4>(dv, dv::kPasswordCheck), model::md5CheckValue(kInitialPassword));
    EXPECT_EQ(dv[dv::kPasswordTriesLeft], f.passwordTries);
    EXPECT_EQ(dv[dv::kSecondaryTriesLeft], f.secondaryTries);
}

// No secret in clear leaves a failed activation.
void expectSecretsAsPassed(const Record& sv, const Record& dv, const Record& svPassed,
                           const Record& dvPassed) {
    // Only the two secret fields are compared, because a failed call may already have stored the
    // serial in the DV.
    EXPECT_EQ(getBytes<16>(sv, sv::kStaticSecret), getBytes<16>(svPassed, sv::kStaticSecret));
    EXPECT_EQ(getBytes<16>(dv, dv::kTokenSecret), getBytes<16>(dvPassed, dv::kTokenSecret));
}

int activateOffline(const std::string& svText, const std::string& serial, const std::string& code1,
                    const std::optional<std::string>& code2, const char* password,
                    const char* keyText, Record& sv, Record& dv) {
    // A missing second part is passed as a null pointer, but an empty string stays an empty
    // string. The length cases rely on being able to send both.
    return VTKC_ActivateOffline(svText.c_str(), serial.c_str(), code1.c_str(),
                                code2 ? code2->c_str() : nullptr, password, keyText, sv.data(),
                                dv.data());
}

// Activation data: the SV with its secret under the transport key, the serial as hexadecimal
// ASCII, the code parts under the transport key.
std::string buildActivationData(const StaticVectorFields& f, const Codes& codes, bool decimal,
                                std::string_view activationPassword = kActivationPassword,
                                std::string_view serialHex = kSerialHex) {
    // The parts are handed over in clear; the transport key is applied while the text is built.
    // The password and serial parameters have defaults so that a test can spoil just one of them.
    std::vector<Block> parts{codes.part1};
    if (codes.part2) {
        parts.push_back(*codes.part2);
    }
    return model::activationData(f.bytes(), serialHex, model::transportKey(activationPassword),
                                 parts, decimal);
}

// ---- Accepted activations, every format ------------------------------------------------------

struct FormatCase {
    const char* name;
    uint8_t format;
    // Chooses which application gets the double-length key, and with it whether the second half of
    // the token secret is derived or left zero.
    int doubleLengthApp; // 0 none, 1 or 2
};

// Lets GoogleTest print the case name in its messages instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const FormatCase& c) {
    return os << c.name;
}

class ActivationFormats : public testing::TestWithParam<FormatCase> {};

// Mints codes for the format, types them as a user would and checks the sealed records. The format
// byte decides the shape of the input: bit 0x20 asks for two parts, and a low digit of 2 means
// decimal text. 0xE2 thus needs two parts of 20 digits.
TEST_P(ActivationFormats, OfflineGivesTheTokenSecretOfTheCode) {
    const FormatCase& c = GetParam();
    const StaticVectorFields f = activationSv(c.format, c.doubleLengthApp);
    const bool twoParts = (c.format & 0x20) != 0;
    const bool decimal = (c.format & 0x0F) == 2;
    const Codes codes = mintCodes(f, twoParts);
    std::optional<std::string> code2;
    if (codes.part2) {
        code2 = codeText(*codes.part2, decimal);
    }
    // The SV is purely an output here, so the pattern must vanish completely. The zeroed DV
    // represents a token that was never activated, which the state check in expectActivated
    // depends on.
    Record sv = filled(0xA5);
    Record dv{};
    ASSERT_EQ(activateOffline(toHex(f.bytes()), kSerial, codeText(codes.part1, decimal), code2,
                              kInitialPassword, nullptr, sv, dv),
              0);
    expectActivated(sv, dv, f, codes.tokenSecret);
}

TEST_P(ActivationFormats, OnlineGivesTheTokenSecretOfTheCode) {
    const FormatCase& c = GetParam();
    const StaticVectorFields f = activationSv(c.format, c.doubleLengthApp);
    const bool twoParts = (c.format & 0x20) != 0;
    const bool decimal = (c.format & 0x0F) == 2;
    const Codes codes = mintCodes(f, twoParts);
    const std::string data = buildActivationData(f, codes, decimal);
    // Confirms the test data itself before the call, so that a wrong length is not mistaken for an
    // engine failure.
    ASSERT_EQ(data.size(), static_cast<std::size_t>(dataLength(c.format)));
    Record sv = filled(0xA5);
    Record dv{};
    ASSERT_EQ(VTKC_ActivateOnline(data.c_str(), kActivationPassword, kInitialPassword, nullptr,
                                  sv.data(), dv.data()),
              0);
    expectActivated(sv, dv, f, codes.tokenSecret);
}

// This call only takes the data apart. It is given no initial password, so the SV comes back with
// its static secret in clear, unlike the sealed SV of the other two activation calls.
TEST_P(ActivationFormats, ActivateExSplitsTheDataAndDeciphersTheStaticVector) {
    const FormatCase& c = GetParam();
    const StaticVectorFields f = activationSv(c.format, c.doubleLengthApp);
    const bool twoParts = (c.format & 0x20) != 0;
    const bool decimal = (c.format & 0x0F) == 2;
    const Codes codes = mintCodes(f, twoParts);
    const std::string data = buildActivationData(f, codes, decimal);
    Record sv{};
    char serial[VTKC_SERIAL_DIGITS + 1];
    char code1[VTKC_CODE_PART_DIGITS + 1];
    char code2[VTKC_CODE_PART_DIGITS + 1];
    std::array<uint8_t, VTKC_TRANSPORT_KEY_SIZE> transport{};
    // Filled with a marker so that the empty text expected for one-part formats has to be written
    // by the call and cannot be left over from initialisation.
    std::memset(code2, '#', sizeof code2);
    ASSERT_EQ(VTKC_ActivateEx(data.c_str(), sv.data(), kActivationPassword, serial, code1, code2,
                              transport.data()),
              0);
    EXPECT_EQ(sv, f.bytes());
    EXPECT_STREQ(serial, kSerial);
    // The code parts are passed on as the data holds them, still under the transport key.
    const Key16 expectedTransport = model::transportKey(kActivationPassword);
    EXPECT_EQ(transport, expectedTransport);
    // mintCodes returns the part in clear, so it has to be enciphered again under the transport
    // key to match the text from the data.
    EXPECT_EQ(std::string(code1),
              codeText(oracle::tdesEncrypt(expectedTransport, codes.part1), decimal));
    EXPECT_EQ(std::string(code2),
              codes.part2 ? codeText(oracle::tdesEncrypt(expectedTransport, *codes.part2), decimal)
                          : "");
}

// Four formats times three key choices give twelve cases. The names become part of the test names,
// where GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, ActivationFormats,
    testing::Values(FormatCase{"D0_single_length", 0xD0, 0}, FormatCase{"D0_app1_double", 0xD0, 1},
                    FormatCase{"D0_app2_double", 0xD0, 2}, FormatCase{"D2_single_length", 0xD2, 0},
                    FormatCase{"D2_app1_double", 0xD2, 1}, FormatCase{"D2_app2_double", 0xD2, 2},
                    FormatCase{"E0_single_length", 0xE0, 0}, FormatCase{"E0_app1_double", 0xE0, 1},
                    FormatCase{"E0_app2_double", 0xE0, 2}, FormatCase{"E2_single_length", 0xE2, 0},
                    FormatCase{"E2_app1_double", 0xE2, 1}, FormatCase{"E2_app2_double", 0xE2, 2}),
    [](const testing::TestParamInfo<FormatCase>& p) { return p.param.name; });

TEST(OfflineActivation, ReadsLowerCaseTextsWithTheEngineSideReader) {
    // Format 0xD0 is used because its code is hexadecimal; a decimal code has no letters to put in
    // lower case.
    const StaticVectorFields f = activationSv(0xD0, 1);
    const Codes codes = mintCodes(f, false);
    std::string svText = toHex(f.bytes());
    std::string code1 = toHex(codes.part1);
    // Iterating over pointers changes the two strings themselves rather than copies.
    for (std::string* text : {&svText, &code1}) {
        for (char& ch : *text) {
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
    }
    Record sv{};
    Record dv{};
    ASSERT_EQ(
        activateOffline(svText, kSerial, code1, std::nullopt, kInitialPassword, nullptr, sv, dv),
        0);
    expectActivated(sv, dv, f, codes.tokenSecret);
}

// A two-part format whose second part is not typed: the second code half counts as zero.
TEST(OfflineActivation, TwoPartFormatWithOnePartTypedTakesZeroForTheSecondHalf) {
    const StaticVectorFields f = activationSv(0xE2, 1);
    // Minting without a second part on a two-part format takes the branch that deciphers a zero
    // block, so the expected second half is still a non-trivial value.
    const Codes codes = mintCodes(f, false);
    Record sv{};
    Record dv{};
    ASSERT_EQ(activateOffline(toHex(f.bytes()), kSerial, model::decimal20(codes.part1),
                              std::nullopt, kInitialPassword, nullptr, sv, dv),
              0);
    expectActivated(sv, dv, f, codes.tokenSecret);
}

// Without a password no key is derived: the 16 bytes given as text seal both secrets directly, and
// the records can be opened with that same key.
TEST(OfflineActivation, KeyTextInsteadOfPasswordSealsBothSecretsUnderIt) {
    const StaticVectorFields f = activationSv(0xD2, 0);
    const Codes codes = mintCodes(f, false);
    Record sv{};
    Record dv{};
    const std::string keyText = model::keyText(kKeyTextKey);
    ASSERT_EQ(activateOffline(toHex(f.bytes()), kSerial, model::decimal20(codes.part1),
                              std::nullopt, nullptr, keyText.c_str(), sv, dv),
              0);
    EXPECT_EQ(model::tokenSecretUnder(dv, kKeyTextKey), codes.tokenSecret);
    EXPECT_EQ(model::staticSecretUnder(sv, kKeyTextKey), f.staticSecret);
    EXPECT_EQ(dv[dv::kState], 1);
    EXPECT_EQ(dv[dv::kLength], 0x38);
    // There is no password to check later, so the field keeps the zeros it had before the call.
    EXPECT_EQ(getBytes<4>(dv, dv::kPasswordCheck), (std::array<uint8_t, 4>{}));
}

TEST(OnlineActivation, KeyTextInsteadOfPasswordSealsBothSecretsUnderIt) {
    const StaticVectorFields f = activationSv(0xE0, 2);
    const Codes codes = mintCodes(f, true);
    const std::string data = buildActivationData(f, codes, false);
    const std::string keyText = model::keyText(kKeyTextKey);
    Record sv{};
    Record dv{};
    ASSERT_EQ(VTKC_ActivateOnline(data.c_str(), kActivationPassword, nullptr, keyText.c_str(),
                                  sv.data(), dv.data()),
              0);
    EXPECT_EQ(model::tokenSecretUnder(dv, kKeyTextKey), codes.tokenSecret);
    EXPECT_EQ(model::staticSecretUnder(sv, kKeyTextKey), f.staticSecret);
}

// ---- Lengths of the offline inputs -----------------------------------------------------------

struct LengthCase {
    const char* name;
    // Length of the SV text alone. The total tested against the allowed values also counts the
    // serial twice, once per hexadecimal digit, plus the code parts.
    std::size_t svTextLength;
    std::string serial;
    std::size_t code1Length;
    int code2Length; // -1: not given
    int expected;
};

std::ostream& operator<<(std::ostream& os, const LengthCase& c) {
    return os << c.name;
}

class OfflineLengths : public testing::TestWithParam<LengthCase> {};

// Real code text for the two valid lengths and filler digits for the others. Length 0 yields an
// empty string, which stands for a second field left blank.
std::string partOfLength(const Block& part, std::size_t length) {
    if (length == 20) {
        return model::decimal20(part);
    }
    if (length == 16) {
        return toHex(part);
    }
    return std::string(length, '7');
}

// The shape of the code is judged by the text lengths, not by the format byte: the SV is always
// 0xD2, yet hexadecimal and two-part codes are accepted. With single-length keys the second part
// does not affect the secret, so the same expected value serves all accepted rows.
TEST_P(OfflineLengths, AcceptsOnlyTheAllowedTotalsAndPartLengths) {
    const LengthCase& c = GetParam();
    const StaticVectorFields f = activationSv(0xD2, 0);
    const Codes codes = mintCodes(f, true);
    // The 112 characters are extended to 124 so that resize can cut to any length in the table.
    // Growing the string through resize would add zero characters, at which the C string would
    // end.
    std::string svText = toHex(f.bytes()) + "ABCDEFABCDEF";
    svText.resize(c.svTextLength);
    std::optional<std::string> code2;
    if (c.code2Length >= 0) {
        code2 = partOfLength(*codes.part2, static_cast<std::size_t>(c.code2Length));
    }
    const Record svPassed = filled(0xA5);
    // Zero and not a pattern, because expectActivated expects state 1, which holds for a DV that
    // was fresh.
    const Record dvPassed = filled(0x00);
    Record sv = svPassed;
    Record dv = dvPassed;
    const int code = activateOffline(svText, c.serial, partOfLength(codes.part1, c.code1Length),
                                     code2, kInitialPassword, nullptr, sv, dv);
    EXPECT_EQ(code, c.expected);
    if (c.expected == 0) {
        expectActivated(sv, dv, f, codes.tokenSecret);
    } else if (c.expected == VTKC_ERR_ACTIVATION_LENGTH) {
        // A refusal by length comes before anything is written, so both records must be identical
        // to what was passed.
        EXPECT_EQ(sv, svPassed);
        EXPECT_EQ(dv, dvPassed);
    } else {
        expectSecretsAsPassed(sv, dv, svPassed, dvPassed);
        // The other refusals are raised later, when the serial has already been stored. The
        // secrets must still be unchanged.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&dv[dv::kSerialDigits]), 7),
                  c.serial.substr(0, 7));
    }
}

// The total is SV text + 2 × serial + parts. A 5-digit serial with a 20-digit part gives 112 + 10
// + 20 = 142, an allowed total, and is still refused for the serial. Parts of 17 and 15 reach an
// allowed 158 and fail only at the check of the first part; 20 and 12 pass that and fail at the
// second.
INSTANTIATE_TEST_SUITE_P(
    Cases, OfflineLengths,
    testing::Values(LengthCase{"one_decimal_part_146", 112, kSerial, 20, -1, 0},
                    LengthCase{"one_hexadecimal_part_142", 112, kSerial, 16, -1, 0},
                    LengthCase{"two_hexadecimal_parts_158", 112, kSerial, 16, 16, 0},
                    LengthCase{"two_decimal_parts_166", 112, kSerial, 20, 20, 0},
                    LengthCase{"empty_second_part_is_absent", 112, kSerial, 20, 0, 0},
                    LengthCase{"trailing_sv_characters_ignored", 116, kSerial, 16, -1, 0},
                    LengthCase{"parts_16_and_20_give_162", 112, kSerial, 16, 20, -5020},
                    LengthCase{"parts_20_and_16_give_162", 112, kSerial, 20, 16, -5020},
                    LengthCase{"part_of_18", 112, kSerial, 18, -1, -5020},
                    LengthCase{"sv_text_of_113", 113, kSerial, 16, -1, -5020},
                    LengthCase{"short_sv_text_total_142", 108, kSerial, 20, -1, -5020},
                    LengthCase{"short_sv_text_two_parts_142", 96, kSerial, 16, 16, -5020},
                    LengthCase{"serial_of_5_total_142", 112, "12345", 20, -1, -5020},
                    LengthCase{"serial_of_6_total_142", 114, "123456", 16, -1, -5020},
                    LengthCase{"first_part_17_second_15", 112, kSerial, 17, 15, -5021},
                    LengthCase{"first_part_12_second_20", 112, kSerial, 12, 20, -5021},
                    LengthCase{"first_part_20_second_12", 112, kSerial, 20, 12, -5022}),
    [](const testing::TestParamInfo<LengthCase>& p) { return p.param.name; });

TEST(OfflineActivation, InvalidStaticVectorWritesNothing) {
    StaticVectorFields f = activationSv(0xD2, 0);
    const Codes codes = mintCodes(f, false);
    // Changed after minting, which does not use this field, so the code remains valid and only the
    // SV check can fail.
    f.length = 0x37;
    const Record svPassed = filled(0xA5);
    const Record dvPassed = filled(0x5A);
    Record sv = svPassed;
    Record dv = dvPassed;
    EXPECT_EQ(activateOffline(toHex(f.bytes()), kSerial, model::decimal20(codes.part1),
                              std::nullopt, kInitialPassword, nullptr, sv, dv),
              VTKC_ERR_SV_LENGTH);
    EXPECT_EQ(sv, svPassed);
    EXPECT_EQ(dv, dvPassed);
}

// The serial has the right length and so passes the length check. It is copied into the DV before
// its characters are examined, which is why the refused text can be read there afterwards.
TEST(OfflineActivation, SerialWithALetterIsRefusedAndLeftInTheDv) {
    const StaticVectorFields f = activationSv(0xD2, 0);
    const Codes codes = mintCodes(f, false);
    const Record svPassed = filled(0xA5);
    const Record dvPassed{};
    Record sv = svPassed;
    Record dv = dvPassed;
    EXPECT_EQ(activateOffline(toHex(f.bytes()), "12a4567", model::decimal20(codes.part1),
                              std::nullopt, kInitialPassword, nullptr, sv, dv),
              VTKC_ERR_SERIAL_NOT_DIGITS);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&dv[dv::kSerialDigits]), 7), "12a4567");
    expectSecretsAsPassed(sv, dv, svPassed, dvPassed);
}

// ---- Password and key text of the activation, and failures after an accepted code ----------

struct CoreArgumentCase {
    const char* name;
    const char* password;
    const char* keyText;
    int expected;
};

std::ostream& operator<<(std::ostream& os, const CoreArgumentCase& c) {
    return os << c.name;
}

// The table below keeps only c_str() pointers, and the tests run long after it is built. The
// static string keeps that memory alive; a temporary would leave the pointers dangling.
const std::string& goodKeyText() {
    static const std::string text = model::keyText(kKeyTextKey);
    return text;
}

// Exactly one of password and key text must be given, so both and neither have separate codes. The
// remaining rows supply one argument that is itself unacceptable: key text in lower case or too
// short, and passwords that are too short or contain a hyphen.
std::vector<CoreArgumentCase> coreArgumentCases() {
    return {
        {"password_and_key_text", kInitialPassword, goodKeyText().c_str(), -5028},
        {"neither_password_nor_key_text", nullptr, nullptr, -5096},
        {"key_text_in_lower_case", nullptr, "00112233445566778899aabbccddeeff", -5027},
        {"key_text_too_short", nullptr, "0011", -5027},
        {"initial_password_too_short", "12", nullptr, -5026},
        {"initial_password_with_hyphen", "12-34", nullptr, -5026},
    };
}

class ActivationCoreArguments : public testing::TestWithParam<CoreArgumentCase> {};

// The code is genuine, so these failures come after the secret was derived in clear.
TEST_P(ActivationCoreArguments, OfflineFailureLeavesTheSecretsAsPassed) {
    const CoreArgumentCase& c = GetParam();
    const StaticVectorFields f = activationSv(0xE2, 1);
    const Codes codes = mintCodes(f, true);
    // Runs once on a fresh DV and once on a token sealed under the old password. The second run
    // shows that a working token keeps its old secrets when a re-activation fails this late.
    for (const bool activeBefore : {false, true}) {
        DynamicVectorFields dvFields;
        dvFields.tokenSecret = kOldSecret;
        const model::SealedToken old = model::sealTokenWithPassword(f, dvFields, kOldPassword);
        const Record svPassed = activeBefore ? old.sv : filled(0xA5);
        const Record dvPassed = activeBefore ? old.dv : Record{};
        Record sv = svPassed;
        Record dv = dvPassed;
        EXPECT_EQ(activateOffline(toHex(f.bytes()), kSerial, model::decimal20(codes.part1),
                                  model::decimal20(*codes.part2), c.password, c.keyText, sv, dv),
                  c.expected);
        expectSecretsAsPassed(sv, dv, svPassed, dvPassed);
    }
}

// The online counterpart, with a one-part format whose second half is derived from the first code.
// That path also has a full secret in clear when the argument check fails.
TEST_P(ActivationCoreArguments, OnlineFailureLeavesTheSecretsAsPassed) {
    const CoreArgumentCase& c = GetParam();
    const StaticVectorFields f = activationSv(0xD0, 2);
    const Codes codes = mintCodes(f, false);
    const std::string data = buildActivationData(f, codes, false);
    const Record svPassed = filled(0xA5);
    const Record dvPassed{};
    Record sv = svPassed;
    Record dv = dvPassed;
    EXPECT_EQ(VTKC_ActivateOnline(data.c_str(), kActivationPassword, c.password, c.keyText,
                                  sv.data(), dv.data()),
              c.expected);
    expectSecretsAsPassed(sv, dv, svPassed, dvPassed);
}

INSTANTIATE_TEST_SUITE_P(Cases, ActivationCoreArguments, testing::ValuesIn(coreArgumentCases()),
                         [](const testing::TestParamInfo<CoreArgumentCase>& p) {
                             return p.param.name;
                         });

// ---- Rejected codes: counting and the error action -------------------------------------------

// An activated token (sealed under the old password) and an SV text for re-activation.
struct ActiveToken {
    // The fields keep the static secret in clear for minting and for the SV text, while the token
    // holds the sealed records that are passed in and out.
    StaticVectorFields fields;
    model::SealedToken token;
};

// triesLeft is the current count in the DV and activationTries the limit in the SV. Keeping them
// separate allows tokens with no tries left or with counting switched off. The counters 41 and 77
// are non-zero so that a reset would be noticed.
ActiveToken activeToken(uint8_t state, uint8_t errorAction, uint8_t triesLeft,
                        uint8_t activationTries = 3) {
    ActiveToken active;
    active.fields = activationSv(0xD2, 0);
    active.fields.errorAction = errorAction;
    active.fields.activationTries = activationTries;
    DynamicVectorFields dvFields;
    dvFields.state = state;
    dvFields.serialDigits = kSerial;
    dvFields.activationTriesLeft = triesLeft;
    dvFields.tokenSecret = kOldSecret;
    dvFields.app1Counter = 41;
    dvFields.app2Counter = 77;
    active.token = model::sealTokenWithPassword(active.fields, dvFields, kOldPassword);
    return active;
}

// Re-activates with the initial password although the token is sealed under the old one, so
// success has to replace the seal. half1 selects an acceptable code or, with kBadHalf, one that
// fails the parity check.
int reactivate(const ActiveToken& active, const Block& half1, Record& sv, Record& dv) {
    const Codes codes = mintCodes(active.fields, false, half1);
    return activateOffline(toHex(active.fields.bytes()), kSerial, model::decimal20(codes.part1),
                           std::nullopt, kInitialPassword, nullptr, sv, dv);
}

TEST(RejectedCode, FreshTokenGivesMinus5001WithoutCounting) {
    const StaticVectorFields f = activationSv(0xD2, 0);
    const Codes codes = mintCodes(f, false, kBadHalf);
    const Record svPassed = filled(0xA5);
    Record dvPassed{};
    // A non-zero count on a DV in state 0 shows that nothing is counted down before the first
    // activation.
    dvPassed[dv::kActivationTriesLeft] = 2;
    Record sv = svPassed;
    Record dv = dvPassed;
    EXPECT_EQ(activateOffline(toHex(f.bytes()), kSerial, model::decimal20(codes.part1),
                              std::nullopt, kInitialPassword, nullptr, sv, dv),
              VTKC_ERR_CODE_REJECTED);
    Record expectedDv = dvPassed;
    // The serial is the only change expected in the DV: it is stored before the code is checked.
    std::memcpy(&expectedDv[dv::kSerialDigits], kSerial, 7);
    EXPECT_EQ(dv, expectedDv);
    expectSecretsAsPassed(sv, dv, svPassed, dvPassed);
}

TEST(RejectedCode, NoCountingWhenTheSvAllowsNoActivationTries) {
    // The limit in the SV is 0 while the DV still shows 3 tries. The limit wins, so the plain
    // rejection is returned and the count stays. The serial matches the stored one, which is why
    // the whole DV can be compared.
    const ActiveToken active = activeToken(1, 0, 3, 0);
    Record sv = active.token.sv;
    Record dv = active.token.dv;
    EXPECT_EQ(reactivate(active, kBadHalf, sv, dv), VTKC_ERR_CODE_REJECTED);
    EXPECT_EQ(dv, active.token.dv);
    EXPECT_EQ(sv, active.token.sv);
}

TEST(RejectedCode, CountsDownThenErasesUnderErrorAction0) {
    const ActiveToken active = activeToken(1, 0, 3);
    Record sv = active.token.sv;
    Record dv = active.token.dv;
    // Three tries allow three wrong codes with the ordinary error, counting 2, 1, 0. Erasing
    // happens only on the fourth, which finds the count already at 0.
    for (uint8_t left : {uint8_t{2}, uint8_t{1}, uint8_t{0}}) {
        const Record dvBefore = dv;
        EXPECT_EQ(reactivate(active, kBadHalf, sv, dv), VTKC_ERR_WRONG_CODE);
        Record expected = dvBefore;
        expected[dv::kActivationTriesLeft] = left;
        EXPECT_EQ(dv, expected);
        EXPECT_EQ(sv, active.token.sv);
    }
    const Record dvBefore = dv;
    EXPECT_EQ(reactivate(active, kBadHalf, sv, dv), VTKC_ERR_WRONG_CODE_ERASED);
    EXPECT_EQ(dv, model::erased(dvBefore));
    EXPECT_EQ(getBytes<16>(dv, dv::kTokenSecret), Key16{});
    // Erasing affects the DV alone; the sealed static secret in the SV remains.
    EXPECT_EQ(getBytes<16>(sv, sv::kStaticSecret),
              getBytes<16>(active.token.sv, sv::kStaticSecret));
}

class RejectedCodeSilentAction : public testing::TestWithParam<uint8_t> {};

TEST_P(RejectedCodeSilentAction, ExhaustedTriesCompleteTheActivationWithAZeroSecretInState6) {
    // With no tries left, the first wrong code already triggers the error action.
    const ActiveToken active = activeToken(1, GetParam(), 0);
    Record sv = active.token.sv;
    Record dv = active.token.dv;
    // The return value is that of a successful activation, so only the state and the zero secret
    // inside the seal reveal the rejected code. The records are sealed under the new password like
    // any others.
    EXPECT_EQ(reactivate(active, kBadHalf, sv, dv), 0);
    EXPECT_EQ(dv[dv::kState], 6);
    const Key16 key = model::passwordKey(sv, dv, kInitialPassword);
    EXPECT_EQ(model::tokenSecretUnder(dv, key), Key16{});
    EXPECT_EQ(model::staticSecretUnder(sv, key), active.fields.staticSecret);
    EXPECT_EQ(getBytes<4>(dv, dv::kPasswordCheck), model::md5CheckValue(kInitialPassword));

    // Another wrong code in state 6 keeps it there.
    EXPECT_EQ(reactivate(active, kBadHalf, sv, dv), 0);
    EXPECT_EQ(dv[dv::kState], 6);

    // A genuine code fills the tries again and ends the activation error mode.
    const Codes codes = mintCodes(active.fields, false);
    // State 6 is not final: an accepted code returns the token to state 1, refills the tries from
    // the SV and replaces the zero secret.
    EXPECT_EQ(reactivate(active, secretHalf1(), sv, dv), 0);
    EXPECT_EQ(dv[dv::kState], 1);
    EXPECT_EQ(dv[dv::kActivationTriesLeft], 3);
    EXPECT_EQ(model::tokenSecretUnder(dv, model::passwordKey(sv, dv, kInitialPassword)),
              codes.tokenSecret);
}

INSTANTIATE_TEST_SUITE_P(ErrorActions, RejectedCodeSilentAction, testing::Values(1, 2));

// States 1 and 5 must both survive an accepted code. The DV starts with one try left, and
// expectActivated then demands the full 3, so the refill is covered too.
TEST(Reactivation, KeepsStateAndEventCountersAndReplacesSecretAndPassword) {
    for (const uint8_t state : {uint8_t{1}, uint8_t{5}}) {
        const ActiveToken active = activeToken(state, 0, 1);
        Record sv = active.token.sv;
        Record dv = active.token.dv;
        ASSERT_EQ(reactivate(active, secretHalf1(), sv, dv), 0);
        expectActivated(sv, dv, active.fields, mintCodes(active.fields, false).tokenSecret, state);
        EXPECT_EQ(getBe32(&dv[dv::kApp1Counter]), 41u);
        EXPECT_EQ(getBe32(&dv[dv::kApp2Counter]), 77u);
    }
}

// ---- Online: rejections --------------------------------------------------------------------

TEST(OnlineActivation, RejectsDataOfAnotherLength) {
    const StaticVectorFields f = activationSv(0xD2, 0);
    const std::string data = buildActivationData(f, mintCodes(f, false), true);
    // The lengths are 145, 146 + 16 = 162 and 0. The first is one short of a valid total, and 162
    // would match a mix of a 16- and a 20-character part.
    for (const std::string& bad : {data.substr(0, 145), data + "0123456789012345", std::string()}) {
        const Record svPassed = filled(0xA5);
        const Record dvPassed = filled(0x5A);
        Record sv = svPassed;
        Record dv = dvPassed;
        EXPECT_EQ(VTKC_ActivateOnline(bad.c_str(), kActivationPassword, kInitialPassword, nullptr,
                                      sv.data(), dv.data()),
                  VTKC_ERR_ACTIVATION_LENGTH)
            << bad.size();
        EXPECT_EQ(VTKC_ActivateEx(bad.c_str(), sv.data(), kActivationPassword, nullptr, nullptr,
                                  nullptr, nullptr),
                  VTKC_ERR_ACTIVATION_LENGTH);
        EXPECT_EQ(sv, svPassed);
        EXPECT_EQ(dv, dvPassed);
    }
}

TEST(OnlineActivation, RejectsAMissingEmptyOrTooLongActivationPassword) {
    const StaticVectorFields f = activationSv(0xD2, 0);
    const std::string data = buildActivationData(f, mintCodes(f, false), true);
    // One character over the limit; the next test shows that 4096 is still accepted.
    const std::string tooLong(4097, 'p');
    // The cast gives the list a common element type, because a bare nullptr would stop the
    // compiler from deducing one.
    for (const char* password : {static_cast<const char*>(nullptr), "", tooLong.c_str()}) {
        Record sv{};
        Record dv{};
        EXPECT_EQ(VTKC_ActivateOnline(data.c_str(), password, kInitialPassword, nullptr, sv.data(),
                                      dv.data()),
                  VTKC_ERR_ACTIVATION_PASSWORD);
        EXPECT_EQ(
            VTKC_ActivateEx(data.c_str(), sv.data(), password, nullptr, nullptr, nullptr, nullptr),
            VTKC_ERR_ACTIVATION_PASSWORD);
        EXPECT_EQ(dv, Record{});
    }
}

TEST(OnlineActivation, AcceptsLongAndEightBitActivationPasswords) {
    const StaticVectorFields f = activationSv(0xE2, 1);
    const Codes codes = mintCodes(f, true);
    // The second password holds bytes above 0x7F. They go unchanged into both the model's
    // transport key and the call, so any conversion of the text on the way would give a different
    // key.
    for (const std::string& password : {std::string(4096, 'p'), std::string("p\xE4ss w\xF6rd")}) {
        const std::string data = buildActivationData(f, codes, true, password);
        Record sv{};
        Record dv{};
        ASSERT_EQ(VTKC_ActivateOnline(data.c_str(), password.c_str(), kInitialPassword, nullptr,
                                      sv.data(), dv.data()),
                  0);
        expectActivated(sv, dv, f, codes.tokenSecret);
    }
}

TEST(OnlineActivation, WrongActivationPasswordRejectsTheCode) {
    const StaticVectorFields f = activationSv(0xD2, 0);
    const Codes codes = mintCodes(f, false);
    const std::string data = buildActivationData(f, codes, true);
    // Precondition: under the wrong transport key the deciphered code fails the parity check.
    const Key16 wrong = model::transportKey("not the transport secret");
    const Key16 right = model::transportKey(kActivationPassword);
    // Follows the data through the wrong key: the static secret and the code part were enciphered
    // with the right key and are deciphered with the wrong one, giving the values the activation
    // will work with.
    const Key16 wrongStaticSecret =
        oracle::tdesDecryptEcb(wrong, oracle::tdesEncryptEcb(right, f.staticSecret));
    const Block wrongPart = oracle::tdesDecrypt(wrong, oracle::tdesEncrypt(right, codes.part1));
    // Random bytes pass a parity check on eight bytes about once in 256, so the chosen wrong
    // password has to be shown to fail it. Otherwise the call below could accept the code.
    ASSERT_FALSE(model::hasOddParity(
        oracle::xorBlocks(oracle::tdesDecrypt(wrongStaticSecret, wrongPart), serialMaskFor(f))));
    Record sv{};
    Record dv{};
    EXPECT_EQ(VTKC_ActivateOnline(data.c_str(), "not the transport secret", kInitialPassword,
                                  nullptr, sv.data(), dv.data()),
              VTKC_ERR_CODE_REJECTED);
    EXPECT_EQ(getBytes<16>(dv, dv::kTokenSecret), Key16{});
}

TEST(OnlineActivation, RejectedCodeOnAFreshTokenGivesMinus5001) {
    const StaticVectorFields f = activationSv(0xE0, 1);
    // Only the first half is bad; the second part is acceptable and must not rescue the code.
    const Codes codes = mintCodes(f, true, kBadHalf);
    const std::string data = buildActivationData(f, codes, false);
    const Record svPassed = filled(0xA5);
    Record sv = svPassed;
    Record dv{};
    EXPECT_EQ(VTKC_ActivateOnline(data.c_str(), kActivationPassword, kInitialPassword, nullptr,
                                  sv.data(), dv.data()),
              VTKC_ERR_CODE_REJECTED);
    expectSecretsAsPassed(sv, dv, svPassed, Record{});
}

TEST(OnlineActivation, InvalidStaticVectorWritesNothing) {
    StaticVectorFields f = activationSv(0xD2, 0);
    const Codes codes = mintCodes(f, false);
    // Set after minting and before the data is built, so the code is right and the version is the
    // only reason for refusal.
    f.version = 2;
    const std::string data = buildActivationData(f, codes, true);
    const Record svPassed = filled(0xA5);
    const Record dvPassed = filled(0x5A);
    Record sv = svPassed;
    Record dv = dvPassed;
    EXPECT_EQ(VTKC_ActivateOnline(data.c_str(), kActivationPassword, kInitialPassword, nullptr,
                                  sv.data(), dv.data()),
              VTKC_ERR_SV_VERSION);
    EXPECT_EQ(VTKC_ActivateEx(data.c_str(), sv.data(), kActivationPassword, nullptr, nullptr,
                              nullptr, nullptr),
              VTKC_ERR_SV_VERSION);
    EXPECT_EQ(sv, svPassed);
    EXPECT_EQ(dv, dvPassed);
}

// The serial is taken from the second digit of each pair of the activation data.
TEST(OnlineActivation, SerialComesFromTheSecondDigitOfEachPair) {
    const StaticVectorFields f = activationSv(0xD2, 0);
    const Codes codes = mintCodes(f, false);
    const std::string data =
        buildActivationData(f, codes, true, kActivationPassword, "71727374757677");
    Record sv{};
    char serial[VTKC_SERIAL_DIGITS + 1] = {};
    // The caller may ask for the serial alone: the other text outputs and the transport key are
    // passed as null and the call still succeeds.
    ASSERT_EQ(VTKC_ActivateEx(data.c_str(), sv.data(), kActivationPassword, serial, nullptr,
                              nullptr, nullptr),
              0);
    EXPECT_STREQ(serial, kSerial);
}

TEST(OnlineActivation, SerialWithALetterIsRefusedAndLeftInTheDv) {
    const StaticVectorFields f = activationSv(0xD2, 0);
    const Codes codes = mintCodes(f, false);
    // The fourth pair is 3A, whose second digit is the letter A. The serial therefore reads
    // 123A567, which is refused as not numeric but still stored in the DV.
    const std::string data =
        buildActivationData(f, codes, true, kActivationPassword, "3132333A353637");
    Record sv{};
    Record dv{};
    EXPECT_EQ(VTKC_ActivateOnline(data.c_str(), kActivationPassword, kInitialPassword, nullptr,
                                  sv.data(), dv.data()),
              VTKC_ERR_SERIAL_NOT_DIGITS);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&dv[dv::kSerialDigits]), 7), "123A567");
}

// ---- End to end ----------------------------------------------------------------------------

TEST(ActivationEndToEnd, ActivatedTokenVerifiesItsPasswordAndComputesWithTheCodesSecret) {
    StaticVectorFields f = activationSv(0xE2, 1);
    // The flags are set before minting and before the SV text is made, so the activation, the
    // response and the model's expectation all use the same application settings.
    f.app1.flags = flag::kEvent | flag::kIvL;
    f.app1.responseLength = 8;
    const Codes codes = mintCodes(f, true);
    Record sv{};
    Record dv{};
    ASSERT_EQ(activateOffline(toHex(f.bytes()), kSerial, model::decimal20(codes.part1),
                              model::decimal20(*codes.part2), kInitialPassword, nullptr, sv, dv),
              0);
    char key[VTKC_KEY_TEXT_LENGTH + 1] = {};
    // A result of 1 means that the password matched. The key text written here opens the sealed
    // secrets, so it must be obtained before the response is generated.
    ASSERT_EQ(VTKC_VerifyPassword(sv.data(), dv.data(), kInitialPassword, key), 1);
    EXPECT_EQ(std::string(key), model::keyText(model::passwordKey(sv, dv, kInitialPassword)));

    // The clock is fixed for the rest of the test, so the response does not depend on when the
    // test runs.
    const FixedClock clock(kOctober2009);
    char response[VTKC_RESPONSE_CAPACITY] = {};
    char host[VTKC_HOST_CODE_CAPACITY] = {};
    ASSERT_EQ(VTKC_GenerateResponse(sv.data(), dv.data(), key, 0, response, host), 0);
    model::ComputationInput input;
    // The model receives the secret derived from the codes, not one read back from the DV. Equal
    // responses therefore prove the whole chain from typed code to sealed and reopened secret.
    input.tokenSecret = codes.tokenSecret;
    const model::Expected expected =
        model::expectedComputation(model::appParams(f.app1, f.dataFieldCount), input);
    EXPECT_EQ(std::string(response), expected.response);
    // The event counter started at 0 in the fresh DV and moves on by one with the generated
    // response.
    EXPECT_EQ(getBe32(&dv[dv::kApp1Counter]), 1u);
}

} // namespace
} // namespace vtest
