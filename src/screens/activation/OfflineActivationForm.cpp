/*
 * Holds the rules of offline activation as functions over plain values, without touching a widget
 * or the store. offlineForm combines the new token's static vector with the stored dynamic vector
 * into a form, and that form then steers the rows, the checks, the activation arguments and the
 * user id to store. The same form has to be passed to each of these steps, or a hidden row could
 * be checked or a shown one ignored. Typed texts are cut to their field length wherever they are
 * read, so the checks and the activation see the same characters.
 */
#include "screens/activation/OfflineActivationForm.h"

namespace velotrix {

namespace {

constexpr qsizetype dvSerialTextStart = 2; // characters 3 to 9, counting from 1
constexpr qsizetype dvSerialTextLength = 7;

// One of the two option sets is enough: options 0x01 and 0x02 combine to 0x03, which has bit 0x02
// set.
bool wantsUserId(const TokenSettings& settings) {
    return ((settings.otpOptions() | settings.signatureOptions()) & OptionUsesUserId) != 0;
}

// The final false is masked; the password row switches it on afterwards.
OfflineRow inputRow(OfflineField field, LabelKey label, int labelId, int fieldId, int maxLength,
                    bool digitsOnly) {
    return {field, label, labelId, fieldId, maxLength, digitsOnly, false};
}

} // namespace

NewTokenSettings newTokenSettings(const QString& staticVectorText) {
    // The dynamic vector is left empty because only settings from the static vector are read here.
    const TokenSettings settings(staticVectorText, QString());
    NewTokenSettings token;
    token.twoPartCode = twoPartActivationCode(staticVectorText);
    token.usesPassword = settings.usesPassword();
    token.minPasswordLength = settings.minPasswordLength();
    token.wantsUserId = wantsUserId(settings);
    return token;
}

bool storedTokenCarriesSerial(const QString& dynamicVectorText) {
    // The empty test is needed: the slice of an empty text is empty too, differs from seven zeros,
    // and would count as a serial number.
    return !dynamicVectorText.isEmpty() &&
           dynamicVectorText.mid(dvSerialTextStart, dvSerialTextLength) != u"0000000";
}

QString storedSerial(const QString& dynamicVectorText) {
    return TokenSettings(QString(), dynamicVectorText).serialDigits();
}

std::vector<OfflineRow> OfflineForm::rows() const {
    using namespace offlinecontrol;
    std::vector<OfflineRow> result;
    if (serialRow) {
        result.push_back(inputRow(OfflineField::Serial,
                                  LabelKey::OfflineActivationViewLabelSerialSectionTitle,
                                  serialLabel, serialField, offlineSerialLength, true));
    }
    if (token.twoPartCode) {
        result.push_back(inputRow(OfflineField::Code1,
                                  LabelKey::OfflineActivationViewLabelACode1SectionTitle,
                                  code1Label, code1Field, offlineCodeLength, true));
        result.push_back(inputRow(OfflineField::Code2,
                                  LabelKey::OfflineActivationViewLabelACode2SectionTitle,
                                  code2Label, code2Field, offlineCodeLength, true));
    } else {
        // A single-part code reuses the field and control ids of part 1 and differs only in its
        // label, so reading and focusing Code1 works for both kinds.
        result.push_back(inputRow(OfflineField::Code1,
                                  LabelKey::OfflineActivationViewLabelACodeSectionTitle, code1Label,
                                  code1Field, offlineCodeLength, true));
    }
    if (token.usesPassword) {
        OfflineRow password = inputRow(OfflineField::Password,
                                       LabelKey::OfflineActivationViewLabelPasswordSectionTitle,
                                       passwordLabel, passwordField, offlinePasswordLength, false);
        password.masked = true;
        result.push_back(password);
    }
    if (userRow) {
        result.push_back(inputRow(OfflineField::UserId,
                                  LabelKey::OfflineActivationViewLabelUserIdSectionTitle,
                                  userIdLabel, userIdField, offlineUserIdLength, false));
    }
    return result;
}

OfflineForm offlineForm(const QString& documentStaticVector, const QString& storedDynamicVector) {
    OfflineForm form;
    form.token = newTokenSettings(documentStaticVector);
    // The order matters: userRow reads both serialRow and the token settings. With a stored serial
    // number the user row stays hidden even if the new token wants a user id.
    form.serialRow = !storedTokenCarriesSerial(storedDynamicVector);
    form.userRow = form.serialRow && form.token.wantsUserId;
    return form;
}

// The checks do not follow the rows from top to bottom: the code rows stand above the password,
// yet password and user id are checked first. With a short code and an empty password, the
// password is reported.
std::optional<OfflineCheckFailure> firstFailedCheck(const OfflineForm& form,
                                                    const OfflineEntry& entry) {
    if (form.serialRow) {
        const QString serial = entry.serial.left(offlineSerialLength);
        if (serial.isEmpty()) {
            return OfflineCheckFailure{OfflineField::Serial,
                                       TextKey::OfflineActivationViewTextErrorNoSerial};
        }
        // After the cut only a shorter text can fail here: "123456" is refused, while "12345678"
        // is read as "1234567" and passes.
        if (serial.size() != offlineSerialLength) {
            return OfflineCheckFailure{OfflineField::Serial,
                                       TextKey::OfflineActivationViewTextErrorSerialInvalidLength};
        }
    }
    if (form.token.usesPassword) {
        const QString password = entry.password.left(offlinePasswordLength);
        // Checked apart from the minimum length, so an empty password is refused even when the
        // minimum is 0.
        if (password.isEmpty()) {
            return OfflineCheckFailure{OfflineField::Password,
                                       TextKey::OfflineActivationViewTextErrorNoPassword};
        }
        // With a minimum of 4, "abc" fails and "abcd" passes.
        if (password.size() < form.token.minPasswordLength) {
            return OfflineCheckFailure{OfflineField::Password,
                                       TextKey::OfflineActivationViewTextErrorPasswordTooShort};
        }
    }
    // A user id has no minimum length; one character is enough.
    if (form.userRow && entry.userId.left(offlineUserIdLength).isEmpty()) {
        return OfflineCheckFailure{OfflineField::UserId,
                                   TextKey::OfflineActivationViewTextErrorNoUserId};
    }
    const bool twoParts = form.token.twoPartCode;
    const QString code1 = entry.code1.left(offlineCodeLength);
    if (code1.isEmpty()) {
        return OfflineCheckFailure{OfflineField::Code1,
                                   twoParts ? TextKey::OfflineActivationViewTextErrorNoACode1
                                            : TextKey::OfflineActivationViewTextErrorNoACode};
    }
    // A code of 19 characters fails and one of 20 passes. What the characters are is not examined
    // here.
    if (code1.size() < offlineCodeLength) {
        return OfflineCheckFailure{OfflineField::Code1,
                                   twoParts
                                       ? TextKey::OfflineActivationViewTextErrorACode1InvalidLength
                                       : TextKey::OfflineActivationViewTextErrorACodeInvalidLength};
    }
    // For a single-part code the second part is never looked at, whatever the entry holds.
    if (twoParts) {
        const QString code2 = entry.code2.left(offlineCodeLength);
        if (code2.isEmpty()) {
            return OfflineCheckFailure{OfflineField::Code2,
                                       TextKey::OfflineActivationViewTextErrorNoACode2};
        }
        if (code2.size() < offlineCodeLength) {
            return OfflineCheckFailure{OfflineField::Code2,
                                       TextKey::OfflineActivationViewTextErrorACode2InvalidLength};
        }
    }
    return std::nullopt;
}

QString failureMessage(const CustomCatalog& catalogue, const OfflineCheckFailure& failure,
                       const OfflineForm& form) {
    // Only this text takes a number; the others are used as the catalogue gives them.
    return failure.text == TextKey::OfflineActivationViewTextErrorPasswordTooShort
               ? catalogue.textWithMinPasswordLength(failure.text, form.token.minPasswordLength)
               : catalogue.text(failure.text);
}

// Does no checking of its own, so call it once firstFailedCheck has returned nullopt for the same
// form and entry.
OfflineActivationInput offlineActivationInput(const OfflineForm& form, const OfflineEntry& entry,
                                              const QString& documentStaticVector,
                                              const QString& storedDynamicVector,
                                              const QString& defaultPassword) {
    OfflineActivationInput input;
    input.staticVector = documentStaticVector;
    input.serial =
        form.serialRow ? entry.serial.left(offlineSerialLength) : storedSerial(storedDynamicVector);
    input.code1 = entry.code1.left(offlineCodeLength);
    input.code2 = form.token.twoPartCode ? entry.code2.left(offlineCodeLength) : QString();
    input.password =
        form.token.usesPassword ? entry.password.left(offlinePasswordLength) : defaultPassword;
    return input;
}

std::optional<QString> userIdToStore(const TokenSettings& activated, const OfflineForm& form,
                                     const QString& typedUserId) {
    // Two sources must agree: the settings as activated and the form as it was shown. If the
    // activated token wants a user id but the row was hidden, the result is nullopt, not an empty
    // text, which the caller would store.
    if (!wantsUserId(activated) || !form.userRow) {
        return std::nullopt;
    }
    // Cut to 10 characters, as in the check: "abcdefghijkl" gives "abcdefghij".
    return typedUserId.left(offlineUserIdLength);
}

} // namespace velotrix
