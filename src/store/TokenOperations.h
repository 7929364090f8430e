// The facade between the screens and the token engine. Each operation converts the screen's
// texts into the engine's 8-bit, fixed-width arguments, runs the engine on the records of the
// TokenStore, stores both records back and saves the store, whatever the engine's result, so
// that counters of tries, erasures and error modes are kept at once.
//
// Text conversion: every character becomes one byte of ISO-8859-1 (Latin-1), the desktop
// counterpart of the handset's default 8-bit code page; a character outside it becomes '?'.
// Texts longer than the width of their input are cut after the conversion.
//
// A save that fails turns any result into storageFailedResult (store/TokenResult.h) and
// leaves the outputs empty: the user must not see a code whose counter was not stored.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace velotrix {

class TokenStore;

// Characters kept of each input.
inline constexpr qsizetype activationDataWidth = 166;
inline constexpr qsizetype activationPasswordWidth = 40;
inline constexpr qsizetype passwordWidth = 32; // local, old and new password
inline constexpr qsizetype staticVectorTextWidth = 112;
inline constexpr qsizetype serialWidth = 7;
inline constexpr qsizetype activationCodeWidth = 20; // each part
// A data field as the screens check and sign it: as many characters as the engine's field
// slot has bytes. The slot also holds the terminator, so the engine reads one character fewer.
inline constexpr qsizetype dataFieldShownWidth = 20;
inline constexpr qsizetype dataFieldWidth = dataFieldShownWidth - 1; // what the engine reads
inline constexpr int dataFieldCount = 8;

using DataFields = std::array<QString, dataFieldCount>; // DTF1 ... DTF8

// Output of generateOtp and generateSignature.
struct GeneratedCode {
    QString response; // up to 17 characters
    QString hostCode; // up to 10 characters; empty when the application has none
};

// Output of getTokenInfo.
struct TokenInformation {
    QString serialNumber; // 10 characters
    QString counter1;     // decimal; empty when application 1 counts no events
    QString counter2;     // likewise for application 2
    QString clock;        // up to 256 characters; empty when no application uses time
};

class TokenOperations {
public:
    // The store must outlive the operations and be loaded and locked by the caller.
    explicit TokenOperations(TokenStore& store) : m_store(store) {}

    // Online activation from the activation data (XFAD). The time shift is set to
    // timeShiftSeconds whatever the result. Returns the engine's code (0 success).
    int activateOnline(const QString& activationData, const QString& activationPassword,
                       const QString& localPassword, int32_t timeShiftSeconds);

    // Offline activation from the customization's SV text; an empty codePart2 is passed as
    // absent. The time shift is set to 0. Returns the engine's code (0 success).
    int activateOffline(const QString& staticVectorText, const QString& serial,
                        const QString& codePart1, const QString& codePart2,
                        const QString& localPassword);

    // 1 on success (info filled); the information code when negative; otherwise the
    // password result (0 or negative).
    int getTokenInfo(const QString& password, TokenInformation& info);

    // One-time password of application 1 with the stored time shift. The generation code (0
    // success, code filled); the password result when it is negative.
    int generateOtp(const QString& password, GeneratedCode& code);

    // Signature of application 2 over the data fields; results as generateOtp.
    int generateSignature(const QString& password, const DataFields& fields, GeneratedCode& code);

    // The password result: 1, 5 or 6 (usable), 0 (erased by the error action) or negative.
    int verifyPassword(const QString& password);

    // 1 on success; the change code when negative; otherwise the result of checking the old
    // password (0 or negative).
    int changePassword(const QString& oldPassword, const QString& newPassword);

private:
    TokenStore& m_store;
};

} // namespace velotrix
