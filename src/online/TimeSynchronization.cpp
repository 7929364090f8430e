#include "online/TimeSynchronization.h"

#include "custom/CustomizationDocument.h"
#include "online/OnlineErrors.h"
#include "store/ResultMessage.h"
#include "store/TokenResult.h"
#include "store/TokenStore.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <limits>
#include <vtkc/vtkc.h>

namespace velotrix {

namespace {

constexpr qsizetype serverTimeWidth = 19;

OnlineMessage autoMessage(const QString& text) {
    return {TextKey::SynchronizeTimeAutoViewTextTitle,
            ImageKey::VelotrixSettingsViewImageSynchronizeTime, text};
}

OnlineMessage manualMessage(const QString& text) {
    return {TextKey::SynchronizeTimeManualViewTextTitle,
            ImageKey::VelotrixSettingsViewImageSynchronizeTime, text};
}

// Sets and saves the shift; on a failed save the store keeps the shift it held.
std::optional<QString> storeShift(int32_t shift, TokenStore& store, const CustomCatalog& catalog) {
    const int32_t before = store.timeShift();
    store.setTimeShift(shift);
    if (store.save()) {
        return std::nullopt;
    }
    store.setTimeShift(before);
    return resultMessage(storageFailedResult, catalog, store);
}

} // namespace

int32_t phoneUtcTime() {
    return VTKC_CurrentTime();
}

int64_t readServerTime(const QString& text) {
    const QStringView digits = QStringView(text).first(std::min(text.size(), serverTimeWidth));
    qsizetype i = 0;
    const bool negative = !digits.isEmpty() && digits[0] == u'-';
    if (negative) {
        ++i;
    }
    constexpr int64_t limit = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (; i < digits.size() && digits[i] >= u'0' && digits[i] <= u'9'; ++i) {
        const int digit = digits[i].unicode() - u'0';
        if (value > (limit - digit) / 10) {
            value = limit;
            break;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

int32_t timeShiftBetween(int64_t serverTime, int32_t phoneTime) {
    constexpr int64_t low = std::numeric_limits<int32_t>::min();
    constexpr int64_t high = std::numeric_limits<int32_t>::max();
    // Clamped first so that the difference cannot overflow.
    const int64_t clamped = std::clamp(serverTime, low * 4, high * 4);
    return static_cast<int32_t>(std::clamp(clamped - phoneTime, low, high));
}

GmtDateTime currentTokenTime(const TokenStore& store) {
    const int64_t seconds = int64_t{phoneUtcTime()} + store.timeShift();
    const QDateTime time = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc());
    const QDate date = time.date();
    const QTime clock = time.time();
    return {date.year(), date.month(), date.day(), clock.hour(), clock.minute(), clock.second()};
}

WaitingMessage automaticSyncWaitingMessage() {
    return {TextKey::SynchronizeTimeAutoViewTextTitle,
            ImageKey::VelotrixSettingsViewImageSynchronizeTime,
            LabelKey::SynchronizeTimeAutoViewLabelWaitMessage};
}

SyncOutcome finishAutomaticSync(int waitEndCode, const std::optional<SyncTimeOutput>& output,
                                int32_t phoneTime, TokenStore& store,
                                const CustomCatalog& catalog) {
    if (waitEndCode != endcode::done || !output) {
        return {SyncStatus::Abandoned, store.timeShift(), std::nullopt};
    }
    if (output->status == u"0") {
        const int32_t shift = timeShiftBetween(readServerTime(output->serverTime), phoneTime);
        if (std::optional<QString> failure = storeShift(shift, store, catalog)) {
            return {SyncStatus::Failed, store.timeShift(), autoMessage(*failure)};
        }
        return {SyncStatus::Stored, shift, std::nullopt};
    }
    const TextKey text =
        onlineerror::isTransportError(output->status.toInt())
            ? TextKey::SynchronizeTimeAutoViewTextErrorOnlineRequestFailed
            : TextKey::SynchronizeTimeAutoViewTextErrorCouldNotParseOnlineRequestResponse;
    return {SyncStatus::Failed, store.timeShift(), autoMessage(catalog.text(text))};
}

SyncOutcome synchronizeAutomatically(const CustomizationDocument& document, TokenStore& store,
                                     const ShowWaiting& showWaiting,
                                     const RequestOptions& options) {
    std::optional<SyncTimeWorker> worker;
    const int endCode = showWaiting(automaticSyncWaitingMessage(), [&](DoneTarget target) {
        worker.emplace(document.synchronizeTime, std::move(target), options);
    });
    if (worker) {
        worker->cancel();
    }
    const std::optional<SyncTimeOutput> output = worker ? worker->output() : std::nullopt;
    return finishAutomaticSync(endCode, output, phoneUtcTime(), store, document.catalog);
}

SyncOutcome synchronizeManually(const GmtDateTime& entered, TokenStore& store,
                                const CustomCatalog& catalog) {
    const QDate date(entered.year, entered.month, entered.day);
    const QTime clock(entered.hour, entered.minute, entered.second);
    const OnlineMessage outOfRange =
        manualMessage(catalog.text(TextKey::SynchronizeViewTextErrorTimeShiftRange));
    if (!date.isValid() || !clock.isValid()) {
        return {SyncStatus::Failed, store.timeShift(), outOfRange};
    }
    const int64_t instant = QDateTime(date, clock, QTimeZone::utc()).toSecsSinceEpoch();
    const int64_t shift = instant - phoneUtcTime();
    if (shift < -maxManualShiftSeconds || shift > maxManualShiftSeconds) {
        return {SyncStatus::Failed, store.timeShift(), outOfRange};
    }
    if (std::optional<QString> failure = storeShift(static_cast<int32_t>(shift), store, catalog)) {
        return {SyncStatus::Failed, store.timeShift(), manualMessage(*failure)};
    }
    return {SyncStatus::Stored, static_cast<int32_t>(shift), std::nullopt};
}

} // namespace velotrix
