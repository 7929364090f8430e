#include "provider/StaticVectorBuilder.h"

#include "provider/ProviderCodes.h"
#include "vectors.h"
#include "vtkc/vtkc.h"

namespace velotrix::provider {

namespace {

namespace layout = vtkc::sv;

constexpr uint8_t SV_LENGTH = 0x38;
constexpr uint8_t SV_VERSION = 3;

// Invalid values of the validated bytes, each rejected by the validation with the code it
// has for that byte.
constexpr uint8_t BAD_CHECK_METHOD = 3;
constexpr uint8_t BAD_MIN_PASSWORD = 1;
constexpr uint8_t BAD_CHANGE_POLICY = 3;
constexpr uint8_t BAD_TRIES = 10;
constexpr uint8_t BAD_DISPLAY_SECONDS = 201;
constexpr uint8_t BAD_ERROR_ACTION = 3;
constexpr uint8_t BAD_ENCODING = 3;
constexpr uint8_t BAD_FIELD_COUNT = 9;
constexpr int BAD_RESPONSE_NIBBLE = 1;
constexpr int BAD_HOST_NIBBLE = 11;

bool isLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Writes parameters into their bytes. A value that does not fit its byte is replaced by a
// sentinel that the validation rejects with its code for that byte, so that faults are
// reported in the validation's own order; unfitCode covers the bytes it does not look at.
class ByteWriter {
public:
    explicit ByteWriter(Vector& sv) : m_sv(sv) {}

    void put(int offset, int value, uint8_t sentinel, int unfitCode) {
        if (value < 0 || value > 255) {
            m_sv[static_cast<size_t>(offset)] = sentinel;
            if (m_unfitCode == 0) {
                m_unfitCode = unfitCode;
            }
            return;
        }
        m_sv[static_cast<size_t>(offset)] = static_cast<uint8_t>(value);
    }

    // The validation's first code, else the code of the first value that did not fit.
    int finish() const {
        int code = VTKC_CheckStaticVector(m_sv.data());
        return code != 0 ? code : m_unfitCode;
    }

private:
    Vector& m_sv;
    int m_unfitCode = 0;
};

void putApplication(ByteWriter& writer, const ApplicationParams& app, int block, int encoding,
                    int options) {
    writer.put(options, app.options, 0, PROVIDER_ERR_BYTE_RANGE);
    if (!app.enabled) {
        return;
    }
    for (int i = 0; i < 4; ++i) {
        writer.put(block + layout::APP_FLAGS + i,
                   static_cast<int>((app.flags >> (24 - 8 * i)) & 0xFFu), 0, 0);
    }
    writer.put(block + layout::APP_DOUBLE_LENGTH, app.doubleLengthKey ? 1 : 0, 0, 0);
    // The response nibble holds 16 as 0; lengths no nibble can hold become invalid nibbles.
    int responseNibble = app.responseLength == 16 ? 0 : app.responseLength;
    if (app.responseLength < 1 || app.responseLength > 16) {
        responseNibble = BAD_RESPONSE_NIBBLE;
    }
    int hostNibble = app.hostLength;
    if (hostNibble < 0 || hostNibble > 15) {
        hostNibble = BAD_HOST_NIBBLE;
    }
    writer.put(block + layout::APP_LENGTHS, hostNibble * 16 + responseNibble, 0, 0);
    writer.put(block + layout::APP_CHECK_DIGIT, app.checkDigit ? 1 : 0, 0, 0);
    writer.put(block + layout::APP_ENABLED, 1, 0, 0);
    writer.put(encoding, app.outputEncoding, BAD_ENCODING, VTKC_ERR_SV_OUTPUT_ENCODING);
}

bool isValidPrefix(const std::string& prefix) {
    return prefix.size() == 3 && isLetterOrDigit(prefix[0]) && isLetterOrDigit(prefix[1]) &&
           isLetterOrDigit(prefix[2]);
}

} // namespace

int activationDataLength(int activationFormat) {
    switch (activationFormat) {
    case 0xD0:
        return 142;
    case 0xD2:
        return 146;
    case 0xE0:
        return 158;
    case 0xE2:
        return 166;
    default:
        return 0;
    }
}

BuiltStaticVector buildStaticVector(const StaticVectorParams& params) {
    BuiltStaticVector built;
    if (!isValidPrefix(params.serialPrefix)) {
        built.code = PROVIDER_ERR_SERIAL_PREFIX;
        return built;
    }
    // The bytes validated before the format (length, version, data length) are always
    // written valid, so an unknown format is the validation's first fault.
    int dataLength = activationDataLength(params.activationFormat);
    if (dataLength == 0) {
        built.code = VTKC_ERR_SV_ACTIVATION_FORMAT;
        return built;
    }

    Vector& sv = built.sv;
    sv[layout::LENGTH] = SV_LENGTH;
    sv[layout::VERSION] = SV_VERSION;
    for (size_t i = 0; i < 3; ++i) {
        sv[layout::SERIAL_PREFIX + i] = static_cast<uint8_t>(params.serialPrefix[i]);
    }
    for (size_t i = 0; i < params.staticSecret.size(); ++i) {
        sv[layout::STATIC_SECRET + i] = params.staticSecret[i];
    }
    sv[layout::ACTIVATION_DATA_LENGTH] = static_cast<uint8_t>(dataLength);
    sv[layout::ACTIVATION_FORMAT] = static_cast<uint8_t>(params.activationFormat);

    ByteWriter writer(sv);
    writer.put(layout::CHECK_METHOD, params.checkMethod, BAD_CHECK_METHOD, 0);
    writer.put(layout::MIN_PASSWORD_LENGTH, params.minPasswordLength, BAD_MIN_PASSWORD, 0);
    writer.put(layout::CHANGE_POLICY, params.changePolicy, BAD_CHANGE_POLICY, 0);
    writer.put(layout::PASSWORD_TRIES, params.passwordTries, BAD_TRIES, 0);
    writer.put(layout::SECONDARY_TRIES, params.secondaryTries, BAD_TRIES, 0);
    writer.put(layout::DISPLAY_SECONDS, params.displaySeconds, BAD_DISPLAY_SECONDS, 0);
    writer.put(layout::DERIVATION_ROUNDS, params.derivationRounds, 0, PROVIDER_ERR_BYTE_RANGE);
    writer.put(layout::ERROR_ACTION, params.errorAction, BAD_ERROR_ACTION, 0);
    putApplication(writer, params.app1, layout::APP1, layout::APP1_ENCODING, layout::APP1_OPTIONS);
    putApplication(writer, params.app2, layout::APP2, layout::APP2_ENCODING, layout::APP2_OPTIONS);
    // The validation looks at the field count only when application 2 is enabled, but the
    // count also feeds application 1's challenge data.
    writer.put(layout::FIELD_COUNT, params.dataFieldCount, BAD_FIELD_COUNT,
               VTKC_ERR_SV_FIELD_COUNT);
    writer.put(layout::ACTIVATION_TRIES, params.activationTries, BAD_TRIES, 0);

    built.code = writer.finish();
    return built;
}

} // namespace velotrix::provider
