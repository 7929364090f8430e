// The token settings that the screens ask for, read from the stored vector texts. A
// TokenSettings decodes the texts once when it is made; TokenStore::settings() makes a new
// one on every call, so nothing is cached across changes of the store.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace velotrix {

// Bits of the application options (SV byte 51 for One-Time Password / E-Banking, SV byte 52
// for Signature / E-Signature).
enum ApplicationOption : uint8_t {
    OptionGoesOnline = 0x01,       // the E-Banking / E-Signature path opens the provider page
    OptionUsesUserId = 0x02,       // the user id is used
    OptionPlainItemOffline = 0x10, // the plain One-Time Password / Signature item stays offline
    OptionCodeBeforeOnline = 0x20, // the code is shown before going online
};

// DV states (the engine's values, checked against vtkc/records.h where the store reads them).
enum DynamicState : uint8_t {
    StateNotActivated = 0,
    StateActive = 1,
    StatePasswordError = 5,
    StateActivationError = 6,
};

using VectorBytes = std::array<uint8_t, 56>;

// Decodes a vector text with the store-side reader: hexadecimal digits of either case up to
// the first other character; the remaining bytes are zero (an empty text is all zeros).
VectorBytes decodeVectorText(const QString& text);

// Whether an SV text (the customization's, before activation) asks for a two-part
// activation code: bit 0x20 of SV byte 22.
bool twoPartActivationCode(const QString& staticVectorText);

class TokenSettings {
public:
    TokenSettings(const QString& staticVectorText, const QString& dynamicVectorText);

    // SV byte 23 is not 15.
    bool usesPassword() const;
    // SV byte 24 read from characters 48 and 49 of the SV text, high nibble first: a
    // character below code 58 counts as its code minus 48, any other as its code minus 55
    // (so the value is not range-checked). 0 when the text is shorter than 50 characters.
    int minPasswordLength() const;
    // Uses a password and SV byte 25 is 1 or 2.
    bool passwordChangeOffered() const;
    // Bit 0x80 of SV byte 33 or of SV byte 42.
    bool timeSyncOffered() const;
    // SV byte 48.
    int dataFieldCount() const;
    // application 0 (One-Time Password) or 1 (Signature): SV byte 38 + 9 * application is
    // 1. Any other application number gives false.
    bool applicationEnabled(int application) const;
    // SV byte 51 / 52: ApplicationOption bits.
    uint8_t otpOptions() const;
    uint8_t signatureOptions() const;
    // SV byte 28 times 1000.
    int resultDisplayMilliseconds() const;
    // The DV text is empty, or the DV state is none of 1, 5, 6.
    bool needsActivation() const;
    // SV bytes 2-4 and DV bytes 2-8 taken as characters (10 characters; a zero byte
    // gives the character of code 0).
    QString serialNumber() const;
    // DV bytes 2-8 taken as characters: the seven serial digits of the token.
    QString serialDigits() const;

    // DV byte 1 (DynamicState; 2 and 3 are read by the tries-left rule but never produced).
    uint8_t dynamicState() const;
    // Password tries left by the engine's rule (VTKC_PasswordTriesLeft).
    int passwordTriesLeft() const;
    // Activation tries left: DV byte 9.
    int activationTriesLeft() const;

    const VectorBytes& staticVectorBytes() const { return m_sv; }
    const VectorBytes& dynamicVectorBytes() const { return m_dv; }

private:
    QString m_svText;
    bool m_dvTextEmpty;
    VectorBytes m_sv;
    VectorBytes m_dv;
};

} // namespace velotrix
