/*
 * Finds the shift between the phone's clock and the right time and keeps it in the token store.
 * The automatic way runs a SyncTimeWorker behind the waiting screen and passes its output to
 * finishAutomaticSync; the manual way takes a typed date and time. Both store through storeShift,
 * and their outcomes carry the shift in force afterwards. The functions that read a server time
 * and compute a shift from it touch no store.
 */
#include "online/TimeSynchronization.h"

#include "custom/CustomizationDocument.h"
#include "online/OnlineErrors.h"
#include "store/ResultMessage.h"
#include "store/TokenResult.h"
#include "store/TokenStore.h"

#include <QDateTime>
#include <QTimeZone>
#include <limits>
#include <vtkc/vtkc.h>

namespace velotrix {

namespace {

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
    // Remembered because setTimeShift changes the store before save can fail. The function returns
    // nullopt for success and the message text for a failure.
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

// Takes an optional "-" and then digits 0 to 9 only: an empty text, "-", "+5" and " 5" all give
// nullopt.
std::optional<int32_t> readServerTime(QStringView text) {
    const bool negative = text.startsWith(u'-');
    const QStringView digits = negative ? text.sliced(1) : text;
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    // One past the largest magnitude: INT32_MIN has no positive counterpart.
    constexpr int64_t bound = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t magnitude = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + (c.unicode() - u'0');
        // Tested after each digit, so magnitude stays far below the int64_t limit however long the
        // text is.
        if (magnitude > bound) {
            return std::nullopt;
        }
    }
    // 2147483648 gets through the loop because "-2147483648" is valid; without the sign it is one
    // too large.
    if (!negative && magnitude == bound) {
        return std::nullopt;
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

std::optional<int32_t> timeShiftBetween(int64_t serverTime, int32_t phoneTime) {
    constexpr int64_t low = std::numeric_limits<int32_t>::min();
    constexpr int64_t high = std::numeric_limits<int32_t>::max();
    // Nothing usable is lost here: a shift and a phone time that both fit int32_t add up to at
    // most twice that range.
    if (serverTime < low * 4 || serverTime > high * 4) {
        return std::nullopt; // far outside, and the difference cannot overflow below
    }
    const int64_t shift = serverTime - phoneTime;
    // Two valid times can still lie too far apart: 2000000000 against -1000000000 gives
    // 3000000000, above 2147483647.
    if (shift < low || shift > high) {
        return std::nullopt;
    }
    return static_cast<int32_t>(shift);
}

// A positive shift means the phone is behind: "1000" with a phone time of 940 gives 60, which
// currentTokenTime adds to the phone's time.
std::optional<int32_t> serverTimeShift(const QString& serverTime, int32_t phoneTime) {
    const std::optional<int32_t> time = readServerTime(serverTime);
    return time ? timeShiftBetween(*time, phoneTime) : std::nullopt;
}

GmtDateTime currentTokenTime(const TokenStore& store) {
    // Widened before adding, since the sum of two int32_t values may not fit one.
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
    // Both are needed, the end code and a delivered output; otherwise the store is left untouched.
    if (waitEndCode != endcode::done || !output) {
        return {SyncStatus::Abandoned, store.timeShift(), std::nullopt};
    }
    // "0" says only that the field was there. If its text is no time, or the status is "1", the
    // could-not-parse text follows below; a status such as "12002" gives the request-failed text.
    const bool found = output->status == u"0";
    if (const std::optional<int32_t> shift =
            found ? serverTimeShift(output->serverTime, phoneTime) : std::nullopt) {
        if (std::optional<QString> failure = storeShift(*shift, store, catalog)) {
            return {SyncStatus::Failed, store.timeShift(), autoMessage(*failure)};
        }
        return {SyncStatus::Stored, *shift, std::nullopt};
    }
    // A field that holds no server time is an answer that could not be used, like a missing
    // one.
    const TextKey text =
        !found && onlineerror::isTransportError(output->status.toInt())
            ? TextKey::SynchronizeTimeAutoViewTextErrorOnlineRequestFailed
            : TextKey::SynchronizeTimeAutoViewTextErrorCouldNotParseOnlineRequestResponse;
    return {SyncStatus::Failed, store.timeShift(), autoMessage(catalog.text(text))};
}

SyncOutcome synchronizeAutomatically(const CustomizationDocument& document, TokenStore& store,
                                     const ShowWaiting& showWaiting,
                                     const RequestOptions& options) {
    // Stays empty if showWaiting never calls start. It is declared outside the callback so that
    // the worker lives on while the screen runs.
    std::optional<SyncTimeWorker> worker;
    const int endCode = showWaiting(automaticSyncWaitingMessage(), [&](DoneTarget target) {
        worker.emplace(document.synchronizeTime, std::move(target), options);
    });
    // Cancelling settles the output before it is read: a Done already delivered keeps its result,
    // and without one output() stays nullopt.
    if (worker) {
        worker->cancel();
    }
    const std::optional<SyncTimeOutput> output = worker ? worker->output() : std::nullopt;
    // The phone time is read after the wait, close to the answer; a time read before it would add
    // the whole wait to the shift.
    return finishAutomaticSync(endCode, output, phoneUtcTime(), store, document.catalog);
}

SyncOutcome synchronizeManually(const GmtDateTime& entered, TokenStore& store,
                                const CustomCatalog& catalog) {
    const QDate date(entered.year, entered.month, entered.day);
    const QTime clock(entered.hour, entered.minute, entered.second);
    const OnlineMessage outOfRange =
        manualMessage(catalog.text(TextKey::SynchronizeViewTextErrorTimeShiftRange));
    // Tested before the conversion, because a date such as 30 February has no instant to compare.
    if (!date.isValid() || !clock.isValid()) {
        return {SyncStatus::Failed, store.timeShift(), outOfRange};
    }
    // The typed values are taken as UTC, so the phone's time zone plays no part.
    const int64_t instant = QDateTime(date, clock, QTimeZone::utc()).toSecsSinceEpoch();
    const int64_t shift = instant - phoneUtcTime();
    // A shift of exactly the limit is accepted in either direction. The casts to int32_t below
    // rely on this test.
    if (shift < -maxManualShiftSeconds || shift > maxManualShiftSeconds) {
        return {SyncStatus::Failed, store.timeShift(), outOfRange};
    }
    if (std::optional<QString> failure = storeShift(static_cast<int32_t>(shift), store, catalog)) {
        return {SyncStatus::Failed, store.timeShift(), manualMessage(*failure)};
    }
    return {SyncStatus::Stored, static_cast<int32_t>(shift), std::nullopt};
}

} // namespace velotrix
