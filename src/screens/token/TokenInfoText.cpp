/*
 * Builds the token information text by appending one label, value and line break per row that
 * applies, in a fixed order. The serial, counts and clock come from the values the caller read,
 * while the user id, identifier, time shift and row choices come from the store.
 */
#include "screens/token/TokenInfoText.h"

#include "store/TokenSettings.h"
#include "store/TokenStore.h"

namespace velotrix {

namespace {

constexpr uint8_t userIdBits = OptionGoesOnline | OptionUsesUserId;

// Both bits must be set: options 0x01 masks to 0x01 and fails, 0x07 masks to 0x03 and passes.
bool carriesUserId(uint8_t options) {
    return (options & userIdBits) == userIdBits;
}

void addLine(QString& text, const CustomCatalog& catalogue, LabelKey label, const QString& value) {
    text += catalogue.label(label).text;
    text += value;
    text += QLatin1Char('\n');
}

} // namespace

QString tokenInfoText(const TokenInformation& info, const TokenStore& store,
                      const CustomCatalog& catalogue) {
    const TokenSettings settings = store.settings();
    QString text;
    addLine(text, catalogue, LabelKey::VelotrixInfoViewLabelSerial, info.serialNumber);
    if (carriesUserId(settings.otpOptions()) || carriesUserId(settings.signatureOptions())) {
        addLine(text, catalogue, LabelKey::VelotrixInfoViewLabelUserId, store.userId());
    }
    if (!store.identifier().isEmpty()) {
        addLine(text, catalogue, LabelKey::VelotrixInfoViewLabelIdentifier, store.identifier());
    }
    // Applications are numbered from 0 here, so index 0 decides the first count line.
    if (settings.applicationEnabled(0)) {
        addLine(text, catalogue, LabelKey::VelotrixInfoViewLabelAppl1Count, info.counter1);
    }
    if (settings.applicationEnabled(1)) {
        addLine(text, catalogue, LabelKey::VelotrixInfoViewLabelAppl2Count, info.counter2);
    }
    if (settings.timeSyncOffered()) {
        addLine(text, catalogue, LabelKey::VelotrixInfoViewLabelPhoneGMTTime, info.clock);
        addLine(text, catalogue, LabelKey::VelotrixInfoViewLabelClientServerTimeShift,
                QString::number(store.timeShift()));
    }
    return text;
}

} // namespace velotrix
