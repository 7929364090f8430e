#include "store/TokenSettings.h"

#include "vtkc/vtkc.h"

namespace velotrix {
namespace {

// SV bytes.
constexpr size_t svActivationFormat = 22;
constexpr size_t svPasswordCheckMethod = 23;
constexpr size_t svPasswordChangePolicy = 25;
constexpr size_t svResultDisplaySeconds = 28;
constexpr size_t svApp1TimeFlags = 33;
constexpr size_t svApp1Enabled = 38;
constexpr size_t svApp2TimeFlags = 42;
constexpr size_t svFieldCount = 48;
constexpr size_t svApp1Options = 51;
constexpr size_t svApp2Options = 52;

// DV bytes.
constexpr size_t dvState = 1;
constexpr size_t dvActivationTriesLeft = 9;
constexpr size_t dvPasswordTriesLeft = 54;
constexpr size_t dvSecondaryTriesLeft = 55;

constexpr uint8_t noUserPassword = 15;
constexpr uint8_t twoPartCodeBit = 0x20;
constexpr uint8_t timeUsedBit = 0x80;
constexpr size_t applicationBlockStride = 9;

// Characters of the SV text that hold byte 24, the minimum password length.
constexpr qsizetype minLengthHighChar = 48;
constexpr qsizetype minLengthLowChar = 49;

int nibbleOfChar(QChar c) {
    const int code = c.unicode();
    return code < 58 ? code - 48 : code - 55;
}

} // namespace

VectorBytes decodeVectorText(const QString& text) {
    VectorBytes bytes{};
    // Characters outside Latin-1 become '?', which ends the digits as any non-hex character.
    const QByteArray latin = text.toLatin1();
    VTKC_VectorFromText(latin.constData(), bytes.data());
    return bytes;
}

bool twoPartActivationCode(const QString& staticVectorText) {
    return (decodeVectorText(staticVectorText)[svActivationFormat] & twoPartCodeBit) != 0;
}

TokenSettings::TokenSettings(const QString& staticVectorText, const QString& dynamicVectorText)
    : m_svText(staticVectorText), m_dvTextEmpty(dynamicVectorText.isEmpty()),
      m_sv(decodeVectorText(staticVectorText)), m_dv(decodeVectorText(dynamicVectorText)) {}

bool TokenSettings::usesPassword() const {
    return m_sv[svPasswordCheckMethod] != noUserPassword;
}

int TokenSettings::minPasswordLength() const {
    if (m_svText.size() <= minLengthLowChar)
        return 0;
    return nibbleOfChar(m_svText.at(minLengthHighChar)) * 16 +
           nibbleOfChar(m_svText.at(minLengthLowChar));
}

bool TokenSettings::passwordChangeOffered() const {
    const uint8_t policy = m_sv[svPasswordChangePolicy];
    return usesPassword() && (policy == 1 || policy == 2);
}

bool TokenSettings::timeSyncOffered() const {
    return ((m_sv[svApp1TimeFlags] | m_sv[svApp2TimeFlags]) & timeUsedBit) != 0;
}

int TokenSettings::dataFieldCount() const {
    return m_sv[svFieldCount];
}

bool TokenSettings::applicationEnabled(int application) const {
    if (application != 0 && application != 1)
        return false;
    return m_sv[svApp1Enabled + applicationBlockStride * static_cast<size_t>(application)] == 1;
}

uint8_t TokenSettings::otpOptions() const {
    return m_sv[svApp1Options];
}

uint8_t TokenSettings::signatureOptions() const {
    return m_sv[svApp2Options];
}

int TokenSettings::resultDisplayMilliseconds() const {
    return m_sv[svResultDisplaySeconds] * 1000;
}

bool TokenSettings::needsActivation() const {
    if (m_dvTextEmpty)
        return true;
    const uint8_t state = m_dv[dvState];
    return state != StateActive && state != StatePasswordError && state != StateActivationError;
}

QString TokenSettings::serialNumber() const {
    QString serial;
    serial.reserve(VTKC_SERIAL_LENGTH);
    for (size_t i = 2; i <= 4; ++i)
        serial.append(QChar(static_cast<char16_t>(m_sv[i])));
    for (size_t i = 2; i <= 8; ++i)
        serial.append(QChar(static_cast<char16_t>(m_dv[i])));
    return serial;
}

uint8_t TokenSettings::dynamicState() const {
    return m_dv[dvState];
}

int TokenSettings::passwordTriesLeft() const {
    switch (m_dv[dvState]) {
    case 1:
    case 2:
        return m_dv[dvPasswordTriesLeft];
    case 3:
        return m_dv[dvPasswordTriesLeft] + m_dv[dvSecondaryTriesLeft];
    default:
        return 0;
    }
}

int TokenSettings::activationTriesLeft() const {
    return m_dv[dvActivationTriesLeft];
}

} // namespace velotrix
