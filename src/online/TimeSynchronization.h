// The client/server time shift: the signed number of seconds the token adds to the phone's
// UTC clock, obtained automatically from the provider's time server or from a GMT date and
// time the user types. The phone's clock is the engine's installed clock (VTKC_SetClock), so
// the shift and the codes it serves read the same time.
#pragma once

#include "online/OnlineMessage.h"
#include "online/OnlineRequest.h"
#include "online/SyncTimeWorker.h"

#include <cstdint>
#include <optional>

namespace velotrix {

class CustomizationDocument;
class TokenStore;

// A manual shift must lie within 12 hours either way; an automatic one has no limit.
inline constexpr int32_t maxManualShiftSeconds = 43200;

// Seconds since 1970-01-01 00:00:00 UTC from the phone's UTC clock; -1 when the clock shows a
// year before 1970.
int32_t phoneUtcTime();

// A server time text: a plain decimal number of seconds, an optional leading "-" and then
// digits only, within the signed 32-bit range. Anything else (an empty text, a "+", a blank,
// a fraction, a value in milliseconds) is no server time: nullopt, so that a broken answer
// can never be taken for a time.
std::optional<int32_t> readServerTime(QStringView text);

// Server (or entered) time minus phone time; nullopt when the difference leaves the signed
// 32-bit range, where no shift could be stored faithfully.
std::optional<int32_t> timeShiftBetween(int64_t serverTime, int32_t phoneTime);

// Both together: the shift of a server time text against phoneTime, or nullopt.
std::optional<int32_t> serverTimeShift(const QString& serverTime, int32_t phoneTime);

// A GMT calendar date and time; month 1-12, day 1-31.
struct GmtDateTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const GmtDateTime&) const = default;
};

// The phone's UTC time plus the stored shift, as a GMT date and time: the preset of the manual
// entry.
GmtDateTime currentTokenTime(const TokenStore& store);

enum class SyncStatus {
    Stored,    // the new shift is set and saved
    Failed,    // message says why; the stored shift is unchanged
    Abandoned, // the user ended the waiting screen; nothing stored, nothing to show
};

struct SyncOutcome {
    SyncStatus status = SyncStatus::Abandoned;
    int32_t shift = 0;                    // Stored: the shift now in the store
    std::optional<OnlineMessage> message; // Failed: what the screen shows

    bool operator==(const SyncOutcome&) const = default;
};

// The waiting screen of the automatic synchronisation.
WaitingMessage automaticSyncWaitingMessage();

// After the waiting screen ended with waitEndCode, given the worker's output (nullopt unless
// it delivered Done) and the phone time read then: status "0" stores server time minus
// phoneTime (serverTimeShift); a server time that is none, a status below 12000 give the
// could-not-parse message, 12000 or more the request-failed message. A store that cannot be
// saved gives the storage message and the shift it held before.
SyncOutcome finishAutomaticSync(int waitEndCode, const std::optional<SyncTimeOutput>& output,
                                int32_t phoneTime, TokenStore& store, const CustomCatalog& catalog);

// The whole automatic synchronisation: shows the waiting screen through showWaiting with a
// SyncTimeWorker on the document's time server behind it, then finishAutomaticSync with the
// phone time read once the waiting screen has ended.
SyncOutcome synchronizeAutomatically(const CustomizationDocument& document, TokenStore& store,
                                     const ShowWaiting& showWaiting,
                                     const RequestOptions& options = {});

// The shift from a GMT date and time: stored when |shift| <= maxManualShiftSeconds, else the
// range message (also for a date that does not exist) and nothing stored.
SyncOutcome synchronizeManually(const GmtDateTime& entered, TokenStore& store,
                                const CustomCatalog& catalog);

} // namespace velotrix
