// The decisions of the online activation screen, apart from its widgets and the exchange
// (online/OnlineActivation.h): the rows of each stage, the checks of the activation stage in
// their order with the message and the field of each, what the activation is given and when
// the screen ends after it.
#pragma once

#include "custom/CustomCatalog.h"
#include "online/OnlineActivation.h"
#include "store/TokenSettings.h"

#include <QString>
#include <optional>
#include <vector>

namespace velotrix {

enum class OnlineStage { Identifier, Activation };

enum class OnlineField { Identifier, ActivationPassword, LocalPassword, UserId };

// Control identifiers of the rows: each row's label and its input field.
namespace onlinecontrol {
inline constexpr int identifierLabel = 1001;
inline constexpr int identifierField = 1002;
inline constexpr int activationPasswordLabel = 1003;
inline constexpr int activationPasswordField = 1004;
inline constexpr int passwordLabel = 1005;
inline constexpr int passwordField = 1006;
inline constexpr int userIdLabel = 1007;
inline constexpr int userIdField = 1008;
// The reveal switches of the two password fields.
inline constexpr int activationPasswordReveal = 1009;
inline constexpr int passwordReveal = 1010;
} // namespace onlinecontrol

// Characters each field takes; of the identifier only the first identifierWidth are used.
inline constexpr int identifierFieldLength = 64;
inline constexpr int activationPasswordLength = 40;
inline constexpr int localPasswordLength = 32;
inline constexpr int userIdLength = 10;

// What the static vector inside the activation data (its first 112 characters) says about the
// token it activates.
struct ActivatedToken {
    bool usesPassword = true;  // SV byte 23 is not 0x0F
    int minPasswordLength = 0; // SV byte 24
    bool wantsUserId = false;  // SV byte 51 or 52 has bit 0x02

    bool operator==(const ActivatedToken&) const = default;
};

ActivatedToken activatedToken(const QString& activationData);

struct OnlineRow {
    OnlineField field;
    LabelKey label;
    int labelId;
    int fieldId;
    int maxLength;   // characters
    bool digitsOnly; // other typed characters are refused with a beep
    // A password: masked, with a switch beside it that shows it as typed (0: none).
    int revealId = 0;

    bool operator==(const OnlineRow&) const = default;
};

// The rows top to bottom: the identifier alone; then the activation password in its place,
// the local password when the token uses one and the user when it wants one (in the local
// password's place when that row is absent).
std::vector<OnlineRow> onlineRows(OnlineStage stage, const ActivatedToken& token);

// The texts of the activation stage's fields as typed; fields of absent rows are ignored.
struct OnlineEntry {
    QString activationPassword;
    QString localPassword;
    QString userId;
};

struct OnlineCheckFailure {
    OnlineField field; // gets the focus again
    TextKey text;

    bool operator==(const OnlineCheckFailure&) const = default;
};

// The first failing check of Next in the activation stage, in this order: activation
// password, local password (the typed one, or defaultPassword when the token uses none) empty
// and then shorter than the token's minimum, user id (when the token wants one).
std::optional<OnlineCheckFailure> firstFailedActivationCheck(const ActivatedToken& token,
                                                             const OnlineEntry& entry,
                                                             const QString& defaultPassword);

// The failure's text with the minimum password length filled in.
QString activationFailureMessage(const CustomCatalog& catalogue, const OnlineCheckFailure& failure,
                                 const ActivatedToken& token);

// What the activation is given: the answer's activation data and the exchange's time shift,
// each field as far as it takes characters, the local password defaultPassword when the token
// uses none, and the identifier as typed (the exchange cuts it as it cut the one it sent).
OnlineActivationRequest onlineActivationRequest(const ActivatedToken& token,
                                                const OnlineEntry& entry,
                                                const ActivationAnswer& answer, int32_t timeShift,
                                                const QString& typedIdentifier,
                                                const QString& defaultPassword);

// Whether the screen ends as done after the activation returned result: on success, and when
// only the last save failed with the token activated (tokenUsable), which the user has been
// told; otherwise the user may correct the passwords and try again.
bool activationEndsScreen(int result, bool tokenUsable);

// The left soft key is Exit only for a required activation with no offline activation to go
// back to; otherwise Back.
constexpr bool onlineOffersExit(bool offlineActivationEnabled, bool reactivation) {
    return !offlineActivationEnabled && !reactivation;
}

} // namespace velotrix
