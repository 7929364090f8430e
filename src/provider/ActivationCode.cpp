#include "provider/ActivationCode.h"

#include "activation.h"
#include "codec.h"
#include "crypto/block.h"
#include "provider/Hex.h"
#include "vectors.h"

namespace velotrix::provider {

namespace {

namespace layout = vtkc::sv;

constexpr uint8_t FORMAT_DECIMAL_NIBBLE = 0x02;

// The ten serial characters: the SV's prefix followed by the seven digits.
std::array<uint8_t, 10> serialNumber(const Vector& sv, std::string_view serialDigits) {
    std::array<uint8_t, 10> serial{};
    for (size_t i = 0; i < 3; ++i) {
        serial[i] = sv[layout::SERIAL_PREFIX + i];
    }
    for (size_t i = 0; i < 7; ++i) {
        serial[3 + i] = vtkc::char_code(serialDigits[i]);
    }
    return serial;
}

Secret staticSecret(const Vector& sv) {
    Secret secret{};
    for (size_t i = 0; i < secret.size(); ++i) {
        secret[i] = sv[layout::STATIC_SECRET + i];
    }
    return secret;
}

} // namespace

bool isSerialDigits(std::string_view serialDigits) {
    if (serialDigits.size() != 7) {
        return false;
    }
    for (char c : serialDigits) {
        if (!vtkc::is_decimal_digit(c)) {
            return false;
        }
    }
    return true;
}

bool hasTwoCodeParts(const Vector& sv) {
    return (sv[layout::ACTIVATION_FORMAT] & layout::FORMAT_TWO_PARTS) != 0;
}

bool hasDecimalCodeParts(const Vector& sv) {
    return (sv[layout::ACTIVATION_FORMAT] & 0x0F) == FORMAT_DECIMAL_NIBBLE;
}

bool usesDoubleLengthKey(const Vector& sv) {
    return sv[layout::APP1 + layout::APP_DOUBLE_LENGTH] == 1 ||
           sv[layout::APP2 + layout::APP_DOUBLE_LENGTH] == 1;
}

// The code check computes D = 3DES-decrypt(S, C) XOR Q for every part that takes part, so
// a part is C = 3DES-encrypt(S, D XOR Q) for a chosen D. A one-part code in the
// double-length case has its second half derived by the check itself:
// D2 = parity(3DES-encrypt(S, C1 XOR Q)).
ActivationCode mintActivationCode(const Vector& sv, std::string_view serialDigits,
                                  const MintingEntropy& entropy) {
    ActivationCode code;
    std::array<uint8_t, 10> serial = serialNumber(sv, serialDigits);
    uint8_t mask[8];
    vtkc::serial_mask(serial.data(), mask);
    Secret key = staticSecret(sv);

    uint8_t d1[8];
    uint8_t d2[8] = {};
    for (size_t i = 0; i < 8; ++i) {
        d1[i] = entropy[i];
    }
    vtkc::set_odd_parity(d1, 8);
    vtkc::tdes_encrypt_masked(key.data(), d1, code.part1.data(), 8, mask);

    bool twoParts = hasTwoCodeParts(sv);
    if (usesDoubleLengthKey(sv)) {
        if (twoParts) {
            for (size_t i = 0; i < 8; ++i) {
                d2[i] = entropy[8 + i];
            }
            vtkc::set_odd_parity(d2, 8);
            CodePart part2{};
            vtkc::tdes_encrypt_masked(key.data(), d2, part2.data(), 8, mask);
            code.part2 = part2;
        } else {
            vtkc::tdes_encrypt_masked(key.data(), code.part1.data(), d2, 8, mask);
            vtkc::set_odd_parity(d2, 8);
        }
    } else if (twoParts) {
        // Not read by the check: any value does.
        CodePart part2{};
        for (size_t i = 0; i < 8; ++i) {
            part2[i] = entropy[8 + i];
        }
        code.part2 = part2;
    }

    for (size_t i = 0; i < 8; ++i) {
        code.tokenSecret[i] = d1[i];
        code.tokenSecret[8 + i] = d2[i];
    }
    vtkc::secure_wipe(d1, sizeof d1);
    vtkc::secure_wipe(d2, sizeof d2);
    vtkc::secure_wipe(key.data(), key.size());
    return code;
}

std::string encodeCodePart(const CodePart& part, bool decimal) {
    if (!decimal) {
        return toHex(part);
    }
    char digits[21];
    vtkc::bytes_to_decimal20(part.data(), digits);
    return std::string(digits, 20);
}

} // namespace velotrix::provider
