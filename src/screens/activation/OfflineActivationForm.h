// The decisions of the offline activation screen, apart from its widgets: which rows it shows
// for the new token and the stored one, the checks of Next in their order with the message
// and the field of each, what the activation is given, and which user id is stored after it.
#pragma once

#include "custom/CustomCatalog.h"
#include "store/TokenSettings.h"

#include <QString>
#include <optional>
#include <vector>

namespace velotrix {

// What the customization's static vector says about the token it activates.
struct NewTokenSettings {
    bool twoPartCode = false;  // SV byte 22 has bit 0x20
    bool usesPassword = true;  // SV byte 23 is not 0x0F
    int minPasswordLength = 0; // SV byte 24
    bool wantsUserId = false;  // SV byte 51 or 52 has bit 0x02

    bool operator==(const NewTokenSettings&) const = default;
};

NewTokenSettings newTokenSettings(const QString& staticVectorText);

// Whether the stored token already carries a serial number: its DV text is not empty and its
// characters 3 to 9 (counting from 1) are not "0000000".
bool storedTokenCarriesSerial(const QString& dynamicVectorText);

// The serial number of the stored token: DV bytes 2 to 8 read as Latin-1 characters.
QString storedSerial(const QString& dynamicVectorText);

enum class OfflineField { Serial, Code1, Code2, Password, UserId };

// Control identifiers of the rows: each row's label and its input field.
namespace offlinecontrol {
inline constexpr int serialLabel = 1001;
inline constexpr int serialField = 1002;
inline constexpr int code1Label = 1003;
inline constexpr int code1Field = 1004;
inline constexpr int code2Label = 1005;
inline constexpr int code2Field = 1006;
inline constexpr int passwordLabel = 1007;
inline constexpr int passwordField = 1008;
inline constexpr int userIdLabel = 1009;
inline constexpr int userIdField = 1010;
// The switch that shows the typed local password in clear.
inline constexpr int passwordReveal = 1011;
} // namespace offlinecontrol

// Characters each field takes.
inline constexpr int offlineSerialLength = 7;
inline constexpr int offlineCodeLength = 20;
inline constexpr int offlinePasswordLength = 32;
inline constexpr int offlineUserIdLength = 10;

struct OfflineRow {
    OfflineField field;
    LabelKey label;
    int labelId;
    int fieldId;
    int maxLength;   // characters
    bool digitsOnly; // other typed characters are refused with a beep
    bool masked;     // the local password, shown only on the user's request

    bool operator==(const OfflineRow&) const = default;
};

struct OfflineForm {
    NewTokenSettings token;
    bool serialRow = true; // the stored token carries no serial number
    bool userRow = false;  // the serial row is shown and the new token wants a user id

    // The rows top to bottom.
    std::vector<OfflineRow> rows() const;
    // The field that takes the focus once the screen is laid out.
    OfflineField firstFocus() const {
        return serialRow ? OfflineField::Serial : OfflineField::Code1;
    }
};

OfflineForm offlineForm(const QString& documentStaticVector, const QString& storedDynamicVector);

// The texts of the fields as typed; fields of hidden rows are ignored.
struct OfflineEntry {
    QString serial;
    QString code1;
    QString code2;
    QString password;
    QString userId;
};

struct OfflineCheckFailure {
    OfflineField field; // gets the focus again
    TextKey text;

    bool operator==(const OfflineCheckFailure&) const = default;
};

// The first failing check of Next, in this order: serial (when shown), password (when the new
// token uses one), user id (when shown), code part 1, code part 2 (two-part codes). Each field
// is read as far as it takes characters.
std::optional<OfflineCheckFailure> firstFailedCheck(const OfflineForm& form,
                                                    const OfflineEntry& entry);

// The failure's text with the minimum password length filled in.
QString failureMessage(const CustomCatalog& catalogue, const OfflineCheckFailure& failure,
                       const OfflineForm& form);

// The arguments of the offline activation.
struct OfflineActivationInput {
    QString staticVector;
    QString serial;
    QString code1;
    QString code2; // empty for a single-part code
    QString password;

    bool operator==(const OfflineActivationInput&) const = default;
};

// The serial is the typed one, or the stored token's when its row is hidden; the password is
// the typed one, or defaultPassword when the new token uses none.
OfflineActivationInput offlineActivationInput(const OfflineForm& form, const OfflineEntry& entry,
                                              const QString& documentStaticVector,
                                              const QString& storedDynamicVector,
                                              const QString& defaultPassword);

// The user id to store after a successful activation, or nullopt to leave the stored one.
// Only a token that (now, as stored) wants a user id gets one. When the user row was hidden
// (a reactivation of the same serial number) nothing could be typed: the stored user id, which
// belongs to that serial number, is kept rather than emptied.
std::optional<QString> userIdToStore(const TokenSettings& activated, const OfflineForm& form,
                                     const QString& typedUserId);

// The left soft key is Exit only for a required activation with no online activation to go
// back to; otherwise Back.
constexpr bool offlineOffersExit(bool onlineActivationEnabled, bool reactivation) {
    return !onlineActivationEnabled && !reactivation;
}

} // namespace velotrix
