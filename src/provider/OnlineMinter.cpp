/*
 * Mints activation data as one text, with the static secret and the code parts enciphered under a
 * key made from the activation password. The checks run first and return just a code on refusal.
 * The token secret is returned beside the text, in clear, for the provider's own records.
 */
#include "provider/OnlineMinter.h"

#include "activation.h"
#include "crypto/block.h"
#include "provider/ActivationCode.h"
#include "provider/Hex.h"
#include "vectors.h"
#include "vtkc/vtkc.h"

namespace velotrix::provider {

namespace {

// A NUL is refused because the password is passed on as a C string, which would end there and give
// the key of a shorter password.
bool isActivationPassword(std::string_view password) {
    return !password.empty() && password.size() <= VTKC_MAX_ACTIVATION_PASSWORD_LENGTH &&
           password.find('\0') == std::string_view::npos;
}

// The engine deciphers each part with the transport key before the code check.
std::string protectedCodePart(const uint8_t transportKey[16], const CodePart& part, bool decimal) {
    CodePart enciphered{};
    vtkc::tdes_encrypt_masked(transportKey, part.data(), enciphered.data(), 8, nullptr);
    return encodeCodePart(enciphered, decimal);
}

} // namespace

OnlineActivation mintOnlineActivation(const Vector& sv, std::string_view serial,
                                      std::string_view activationPassword,
                                      const MintingEntropy& entropy) {
    OnlineActivation minted;
    minted.code = VTKC_CheckStaticVector(sv.data());
    if (minted.code != 0) {
        return minted;
    }
    if (!isSerialDigits(serial)) {
        minted.code = VTKC_ERR_SERIAL_NOT_DIGITS;
        return minted;
    }
    if (!isActivationPassword(activationPassword)) {
        minted.code = VTKC_ERR_ACTIVATION_PASSWORD;
        return minted;
    }

    ActivationCode code = mintActivationCode(sv, serial, entropy);
    bool decimal = hasDecimalCodeParts(sv);
    uint8_t transportKey[16];
    vtkc::transport_key(std::string(activationPassword).c_str(), transportKey);

    // Works on a copy, so the caller's vector keeps its static secret in clear.
    Vector protectedSv = sv;
    uint8_t* secret = protectedSv.data() + vtkc::sv::STATIC_SECRET;
    vtkc::tdes_encrypt_masked(transportKey, secret, secret, 16, nullptr);

    std::string& data = minted.activationData;
    data = toHex(protectedSv);
    for (char digit : serial) {
        // Each digit is written as its ASCII code in hexadecimal, so '7' becomes "37". For format
        // 0xD2 the text is 112 + 14 + 20 = 146 characters, as activationDataLength states.
        uint8_t ascii = static_cast<uint8_t>(digit);
        data += toHex(&ascii, 1);
    }
    data += protectedCodePart(transportKey, code.part1, decimal);
    if (code.part2) {
        data += protectedCodePart(transportKey, *code.part2, decimal);
    }
    minted.tokenSecret = code.tokenSecret;
    // Wiped only after the last code part, which still needs the key.
    vtkc::secure_wipe(transportKey, sizeof transportKey);
    return minted;
}

} // namespace velotrix::provider
