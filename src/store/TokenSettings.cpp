/*
 * Answers the screens' questions by reading single bytes at fixed offsets of the two decoded
 * vectors. The constructor decodes both texts once, and the methods then work on that snapshot, so
 * an object made before an operation does not show what the operation changed. Two facts are kept
 * beside the bytes because decoding loses them: the static vector's own characters, from which the
 * minimum password length is read, and whether the dynamic text was empty.
 */
#include "store/TokenSettings.h"

#include "vtkc/records.h"
#include "vtkc/vtkc.h"

namespace velotrix {
namespace {

constexpr bool sameState(DynamicState state, int engineState) {
    return static_cast<int>(state) == engineState;
}
// dynamicState() hands out the engine's byte unchanged, so the enum must have the same numbers;
// the build stops if they drift apart.
static_assert(sameState(StateNotActivated, VTKC_DV_STATE_BLANK) &&
              sameState(StateActive, VTKC_DV_STATE_ACTIVE) &&
              sameState(StatePasswordError, VTKC_DV_STATE_PASSWORD_ERROR) &&
              sameState(StateActivationError, VTKC_DV_STATE_ACTIVATION_ERROR));

// Only changes the type for indexing. Nothing checks the range, so an offset must stay below 56,
// the size of a vector.
constexpr size_t at(int offset) {
    return static_cast<size_t>(offset);
}

// The flag word of an application block, big-endian.
uint32_t applicationFlags(const VectorBytes& staticVector, int block) {
    // Each step moves the earlier bytes up by eight bits: 80 00 00 01 becomes 0x80000001, with the
    // first byte on top.
    uint32_t flags = 0;
    for (int i = 0; i < 4; ++i)
        flags = (flags << 8) | staticVector[at(block + VTKC_SV_APP_FLAGS + i)];
    return flags;
}

// Characters of the SV text that hold the minimum password length, high nibble first.
constexpr qsizetype minLengthHighChar = 2 * VTKC_SV_MIN_PASSWORD_LENGTH;
constexpr qsizetype minLengthLowChar = minLengthHighChar + 1;

// '9' (code 57) gives 9 and 'F' (code 70) gives 15.
int nibbleOfChar(QChar c) {
    const int code = c.unicode();
    return code < 58 ? code - 48 : code - 55;
}

} // namespace

VectorBytes decodeVectorText(const QString& text) {
    VectorBytes bytes{};
    // Characters outside Latin-1 become '?', which ends the digits as any non-hex character.
    const QByteArray latin = text.toLatin1();
    // The NUL behind constData() is not a hexadecimal digit, so it ends the reading of an empty or
    // short text.
    VTKC_VectorFromText(latin.constData(), bytes.data());
    return bytes;
}

bool twoPartActivationCode(const QString& staticVectorText) {
    return (decodeVectorText(staticVectorText)[at(VTKC_SV_ACTIVATION_FORMAT)] &
            VTKC_SV_FORMAT_TWO_PARTS) != 0;
}

// An empty dynamic text decodes to the same zeros as a blank record, so its emptiness is noted
// before that difference is gone.
TokenSettings::TokenSettings(const QString& staticVectorText, const QString& dynamicVectorText)
    : m_svText(staticVectorText), m_dvTextEmpty(dynamicVectorText.isEmpty()),
      m_sv(decodeVectorText(staticVectorText)), m_dv(decodeVectorText(dynamicVectorText)) {}

bool TokenSettings::usesPassword() const {
    return m_sv[at(VTKC_SV_CHECK_METHOD)] != VTKC_SV_NO_USER_PASSWORD;
}

int TokenSettings::minPasswordLength() const {
    // Both characters must exist before at() may be called. "08" then gives 0 * 16 + 8 = 8, and
    // "10" gives 16.
    if (m_svText.size() <= minLengthLowChar)
        return 0;
    return nibbleOfChar(m_svText.at(minLengthHighChar)) * 16 +
           nibbleOfChar(m_svText.at(minLengthLowChar));
}

bool TokenSettings::passwordChangeOffered() const {
    const uint8_t policy = m_sv[at(VTKC_SV_CHANGE_POLICY)];
    return usesPassword() && (policy == 1 || policy == 2);
}

bool TokenSettings::timeSyncOffered() const {
    // The two flag words are joined first, so one application that uses time is enough.
    return ((applicationFlags(m_sv, VTKC_SV_APP1) | applicationFlags(m_sv, VTKC_SV_APP2)) &
            VTKC_SV_FLAG_TIME_USED) != 0;
}

int TokenSettings::dataFieldCount() const {
    return m_sv[at(VTKC_SV_FIELD_COUNT)];
}

bool TokenSettings::applicationEnabled(int application) const {
    // Needed before the choice below, which would take any number but 0 for the second
    // application.
    if (application != 0 && application != 1)
        return false;
    const int block = application == 0 ? VTKC_SV_APP1 : VTKC_SV_APP2;
    return m_sv[at(block + VTKC_SV_APP_ENABLED)] == 1;
}

uint8_t TokenSettings::otpOptions() const {
    return m_sv[at(VTKC_SV_APP1_OPTIONS)];
}

uint8_t TokenSettings::signatureOptions() const {
    return m_sv[at(VTKC_SV_APP2_OPTIONS)];
}

int TokenSettings::resultDisplayMilliseconds() const {
    // The byte is widened to int before multiplying, so the largest value, 255, gives 255000.
    return m_sv[at(VTKC_SV_DISPLAY_SECONDS)] * 1000;
}

bool TokenSettings::needsActivation() const {
    if (m_dvTextEmpty)
        return true;
    // The error states 5 and 6 still count as activated, so a mistyped password does not send the
    // user back to activation.
    return VTKC_IsActivatedState(m_dv[at(VTKC_DV_STATE)]) == 0;
}

QString TokenSettings::serialNumber() const {
    QString serial;
    serial.reserve(VTKC_SERIAL_LENGTH);
    for (int i = 0; i < VTKC_SV_SERIAL_PREFIX_LENGTH; ++i)
        serial.append(QChar(static_cast<char16_t>(m_sv[at(VTKC_SV_SERIAL_PREFIX + i)])));
    serial.append(serialDigits());
    return serial;
}

QString TokenSettings::serialDigits() const {
    QString digits;
    digits.reserve(VTKC_SERIAL_DIGITS);
    // The bytes are character codes already: 0x37 is appended as '7', with no conversion from a
    // number.
    for (int i = 0; i < VTKC_SERIAL_DIGITS; ++i)
        digits.append(QChar(static_cast<char16_t>(m_dv[at(VTKC_DV_SERIAL_DIGITS + i)])));
    return digits;
}

uint8_t TokenSettings::dynamicState() const {
    return m_dv[at(VTKC_DV_STATE)];
}

int TokenSettings::passwordTriesLeft() const {
    // Counts from this object's snapshot; to show the tries after a failure, the settings must be
    // made after that operation.
    return VTKC_PasswordTriesLeft(m_dv.data());
}

int TokenSettings::activationTriesLeft() const {
    return m_dv[at(VTKC_DV_ACTIVATION_TRIES_LEFT)];
}

} // namespace velotrix
