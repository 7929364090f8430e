/*
 * Carries out the token commands: most check their arguments, refuse a token that cannot be used
 * yet, read the passwords, call one token operation and print its result. Whatever can refuse a
 * command comes before the operation, so a nonzero exit code means that the operation was not
 * called. An operation that ran and failed still ends with EXIT_RAN, and the caller has to look at
 * the printed result. The helpers that refuse something print the reason themselves and only pass
 * the exit code up.
 */
#include "Commands.h"

#include "ToolOutput.h"
#include "custom/CustomCatalog.h"
#include "platform/BuildSettings.h"
#include "store/TokenOperations.h"
#include "store/TokenResult.h"
#include "store/TokenSettings.h"

#include <optional>
#include <vtkc/vtkc.h>

namespace velotrix::tokentool {

namespace {

QString catalogText(const CommandContext& context, TextKey key) {
    return context.session.catalog().text(key);
}

QString withMinimum(const CommandContext& context, TextKey key, int minimum) {
    return context.session.catalog().textWithMinPasswordLength(key, minimum);
}

// The texts of the checks a screen makes on a typed password before it calls the token.
struct PasswordChecks {
    TextKey empty;
    TextKey tooShort;
};

// A typed password, checked as the screens check it: empty, or shorter than minimum.
std::optional<QString> readCheckedPassword(CommandContext& context, const QString& prompt,
                                           int minimum, PasswordChecks checks, int& exitCode) {
    QString error;
    // nullopt means that nothing could be read, while an empty text means that an empty line was
    // entered. The two are reported with different messages, and exitCode is written only when one
    // of the checks fails.
    std::optional<QString> password = context.passwords.read(prompt, error);
    if (!password) {
        exitCode = inputError(error);
        return std::nullopt;
    }
    // Tested before the length, because an empty text would usually fail that test too and then
    // get the wrong message.
    if (password->isEmpty()) {
        exitCode = inputError(catalogText(context, checks.empty));
        return std::nullopt;
    }
    // size() counts UTF-16 units, so a character outside the basic plane, such as an emoji, counts
    // as two.
    if (password->size() < minimum) {
        exitCode = inputError(withMinimum(context, checks.tooShort, minimum));
        return std::nullopt;
    }
    return password;
}

// The password the screens pass for the stored token: typed when it uses one, else the
// default password without asking.
std::optional<QString> tokenPassword(CommandContext& context, int& exitCode) {
    const TokenSettings settings = context.session.store().settings();
    // Without a user password nothing is read, so with --password-stdin no input line is used up.
    // The settings come from the store, so the rules are those of the token as it is stored now.
    if (!settings.usesPassword()) {
        return QString::fromLatin1(build::defaultPassword);
    }
    return readCheckedPassword(context, QStringLiteral("Password: "), settings.minPasswordLength(),
                               {TextKey::EnterParametersViewTextErrorNoPassword,
                                TextKey::EnterParametersViewTextErrorPasswordTooShort},
                               exitCode);
}

// Prints result= and, for a failure, the message the screens would show; a failed save also
// says why on standard error.
void printResult(const CommandContext& context, int result, bool succeeded) {
    // Printed for success and failure alike. The caller passes succeeded because the operations do
    // not share one success value: VTKC_OK for activation and codes, 1 for the token information
    // and the password change, anything above 0 for the password check.
    printValue("result", result);
    if (!succeeded) {
        printValue("message", context.session.message(result));
    }
    const TokenStore& store = context.session.store();
    // message= already carries the user text on standard output. This adds the store's location
    // and the reason of the failed save, which that line does not give separately.
    if (result == storageFailedResult && !store.saveError().isEmpty()) {
        printError(QStringLiteral("the token store %1 was not saved: %2")
                       .arg(store.storeLocation(), store.saveError()));
    }
}

// The screens never use a token that needs activation; they send the user to the activation.
// Refused before any password is read, so nothing is counted or stored.
std::optional<int> refuseUnactivated(const CommandContext& context) {
    // nullopt tells the caller to go on. Otherwise the value is the exit code to return, and the
    // reason has been printed.
    if (!context.session.store().settings().needsActivation()) {
        return std::nullopt;
    }
    return unavailable(QStringLiteral("the token is not activated: ") +
                       context.session.message(VTKC_ERR_NOT_ACTIVATED));
}

// EXIT_RAN stands for "go on" here, which is why the callers compare with it and return any other
// code at once.
int noPositionals(const CommandContext& context, const char* command) {
    if (!context.arguments.positionals().empty()) {
        return usageError(QStringLiteral("%1 takes no arguments").arg(QLatin1String(command)));
    }
    return EXIT_RAN;
}

QString hexByte(int value) {
    // Two lowercase hexadecimal digits, padded with a zero: 5 gives 0x05 and 171 gives 0xab.
    return QStringLiteral("0x%1").arg(value, 2, 16, QLatin1Char('0'));
}

// The stored token carries a serial number, by the offline activation screen's test: the DV
// text is not empty and its characters 3 to 9 (counting from 1) are not all "0".
bool storedTokenHasSerial(const TokenStore& store) {
    // mid counts from 0, so mid(2, 7) takes the third to the ninth character: "AB0000000" has no
    // serial number, "AB0000012" has one.
    const QString dv = store.dynamicVector();
    return !dv.isEmpty() && dv.mid(2, 7) != QStringLiteral("0000000");
}

QString storedSerialDigits(const TokenStore& store) {
    return store.settings().serialDigits();
}

// Accepts only the ASCII digits, where QChar::isDigit would also take those of other scripts. An
// empty text passes, so a caller that needs digits must check the length as well.
bool isDigits(const QString& text) {
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

} // namespace

// Reads the settings once and prints them line by line. It does not call refuseUnactivated and
// reads no password, so it also reports on a token that still has to be activated.
int runStatus(CommandContext& context) {
    if (int code = noPositionals(context, "status"); code != EXIT_RAN) {
        return code;
    }
    const TokenStore& store = context.session.store();
    const TokenSettings settings = store.settings();
    printValue("provider-key", store.providerKey());
    printValue("store", store.storeLocation());
    printFlag("activated", !settings.needsActivation());
    printValue("state", settings.dynamicState());
    // The serial line is left out while the dynamic vector is empty, so a reader of the output
    // must not count on it.
    if (!store.dynamicVector().isEmpty()) {
        printValue("serial", settings.serialNumber());
    }
    printFlag("uses-password", settings.usesPassword());
    printValue("min-password-length", settings.minPasswordLength());
    printFlag("password-change", settings.passwordChangeOffered());
    printValue("password-tries-left", settings.passwordTriesLeft());
    printValue("activation-tries-left", settings.activationTriesLeft());
    printFlag("time-sync", settings.timeSyncOffered());
    printValue("time-shift", store.timeShift());
    printValue("data-fields", settings.dataFieldCount());
    // Applications are counted from 0 in the settings and from 1 in the output.
    printFlag("app1-enabled", settings.applicationEnabled(0));
    printFlag("app2-enabled", settings.applicationEnabled(1));
    printValue("otp-options", hexByte(settings.otpOptions()));
    printValue("signature-options", hexByte(settings.signatureOptions()));
    printValue("display-ms", settings.resultDisplayMilliseconds());
    printValue("user-id", store.userId());
    printValue("identifier", store.identifier());
    return EXIT_RAN;
}

// Works through the customization, the serial number, the activation codes and the new password in
// that order, and touches the store only once all of them are accepted. The password comes last,
// so nobody types one for a call that its options already rule out.
int runActivateOffline(CommandContext& context) {
    if (int code = noPositionals(context, "activate-offline"); code != EXIT_RAN) {
        return code;
    }
    const InstalledCustomization& customization = context.session.customization();
    // Checked here and not when the session is opened, because the other commands can run without
    // a valid customization.
    if (customization.status != CustomizationStatus::Loaded) {
        return unavailable(QStringLiteral("the customization %1 is missing or not valid")
                               .arg(installedCustomizationPath(context.session.appDir())));
    }
    const OfflineActivationSettings& offline = customization.document.offlineActivation;
    if (!offline.enabled || offline.staticVector.isEmpty()) {
        return unavailable(QStringLiteral("the customization does not offer offline activation"));
    }
    TokenStore& store = context.session.store();
    // Built from the customization's static vector and not from the store, so the password rules
    // used below are those of the token about to be activated, whatever is stored now.
    const TokenSettings newToken(offline.staticVector, QString());
    // Decides whether --code2 is required or refused, and which text a missing first code gets.
    const bool twoParts = twoPartActivationCode(offline.staticVector);

    QString serial;
    // A typed serial number wins over the stored one, which is used only when --serial is absent.
    if (std::optional<QString> typed = context.arguments.option("--serial")) {
        // A wrong length and a character that is not a digit get the same message. The length test
        // also stops an empty value, which isDigits would let through.
        if (typed->size() != serialWidth || !isDigits(*typed)) {
            return inputError(
                catalogText(context, TextKey::OfflineActivationViewTextErrorSerialInvalidLength));
        }
        serial = *typed;
    } else if (storedTokenHasSerial(store)) {
        serial = storedSerialDigits(store);
    } else {
        return inputError(catalogText(context, TextKey::OfflineActivationViewTextErrorNoSerial));
    }
    const std::optional<QString> code1 = context.arguments.option("--code");
    // An option given with an empty value counts as missing, as in --code "".
    if (!code1 || code1->isEmpty()) {
        return inputError(
            catalogText(context, twoParts ? TextKey::OfflineActivationViewTextErrorNoACode1
                                          : TextKey::OfflineActivationViewTextErrorNoACode));
    }
    const std::optional<QString> code2 = context.arguments.option("--code2");
    if (twoParts && (!code2 || code2->isEmpty())) {
        return inputError(catalogText(context, TextKey::OfflineActivationViewTextErrorNoACode2));
    }
    // Tests only whether the option is present, so a one-part token type refuses even an empty
    // --code2.
    if (!twoParts && code2) {
        return usageError(QStringLiteral("this token type has a one-part activation code"));
    }

    // Stays in use when the token type has no user password; otherwise the typed one replaces it
    // below.
    QString password = QString::fromLatin1(build::defaultPassword);
    if (newToken.usesPassword()) {
        int exitCode = EXIT_RAN;
        std::optional<QString> typed = readCheckedPassword(
            context, QStringLiteral("New local password: "), newToken.minPasswordLength(),
            {TextKey::OfflineActivationViewTextErrorNoPassword,
             TextKey::OfflineActivationViewTextErrorPasswordTooShort},
            exitCode);
        if (!typed) {
            return exitCode;
        }
        password = *typed;
    }

    // A one-part type passes an empty text as the second code. Dereferencing code2 is valid for a
    // two-part type because its absence was refused above.
    int result = TokenOperations(store).activateOffline(offline.staticVector, serial, *code1,
                                                        twoParts ? *code2 : QString(), password);
    if (result == VTKC_OK) {
        const uint8_t wantsUserId = OptionUsesUserId;
        // Taken from the store after the activation, so the test below sees the options of the
        // token that was just activated.
        const TokenSettings activated = store.settings();
        // One of the two option sets asking for a user ID is enough. Without --user an empty text
        // is set.
        if ((activated.otpOptions() & wantsUserId) != 0 ||
            (activated.signatureOptions() & wantsUserId) != 0) {
            store.setUserId(context.arguments.option("--user").value_or(QString()));
            if (!store.save()) {
                // Replaces VTKC_OK, so that printResult reports the failed save and the serial
                // line below is left out, although the activation itself succeeded.
                result = storageFailedResult;
            }
        }
    }
    printResult(context, result, result == VTKC_OK);
    if (result == VTKC_OK) {
        printValue("serial", store.settings().serialNumber());
    }
    return EXIT_RAN;
}

// The password is read only after the token is known to be activated, and the code lines are
// printed only for VTKC_OK. On failure the output holds result= and message= but no code.
int runOtp(CommandContext& context) {
    if (int code = noPositionals(context, "otp"); code != EXIT_RAN) {
        return code;
    }
    if (std::optional<int> refused = refuseUnactivated(context)) {
        return *refused;
    }
    int exitCode = EXIT_RAN;
    const std::optional<QString> password = tokenPassword(context, exitCode);
    if (!password) {
        return exitCode;
    }
    GeneratedCode code;
    const int result = TokenOperations(context.session.store()).generateOtp(*password, code);
    printResult(context, result, result == VTKC_OK);
    if (result == VTKC_OK) {
        printValue("code", code.response);
        printValue("host", code.hostCode);
    }
    return EXIT_RAN;
}

int runSign(CommandContext& context) {
    const std::vector<QString>& words = context.arguments.positionals();
    // This limit also keeps the index into fields below in range.
    if (words.empty() || words.size() > static_cast<size_t>(dataFieldCount)) {
        return usageError(QStringLiteral("sign takes one to eight data fields"));
    }
    if (std::optional<int> refused = refuseUnactivated(context)) {
        return *refused;
    }
    // Words go to the fields in the order given, and the remaining fields stay as constructed:
    // with two words only fields[0] and fields[1] are assigned.
    DataFields fields;
    for (size_t i = 0; i < words.size(); ++i) {
        fields[i] = words[i];
    }
    int exitCode = EXIT_RAN;
    const std::optional<QString> password = tokenPassword(context, exitCode);
    if (!password) {
        return exitCode;
    }
    GeneratedCode code;
    const int result =
        TokenOperations(context.session.store()).generateSignature(*password, fields, code);
    printResult(context, result, result == VTKC_OK);
    if (result == VTKC_OK) {
        printValue("code", code.response);
        printValue("host", code.hostCode);
    }
    return EXIT_RAN;
}

// Follows the same steps as the one-time password command, but its operation reports success as 1
// and not as VTKC_OK.
int runInfo(CommandContext& context) {
    if (int code = noPositionals(context, "info"); code != EXIT_RAN) {
        return code;
    }
    if (std::optional<int> refused = refuseUnactivated(context)) {
        return *refused;
    }
    int exitCode = EXIT_RAN;
    const std::optional<QString> password = tokenPassword(context, exitCode);
    if (!password) {
        return exitCode;
    }
    TokenInformation info;
    const int result = TokenOperations(context.session.store()).getTokenInfo(*password, info);
    printResult(context, result, result == 1);
    if (result == 1) {
        QString clock = info.clock;
        // A line feed at the end would otherwise be printed as a visible \n by escapeValue. Only
        // one is removed.
        if (clock.endsWith(u'\n')) {
            clock.chop(1);
        }
        printValue("serial", info.serialNumber);
        printValue("counter1", info.counter1);
        printValue("counter2", info.counter2);
        printValue("clock", clock);
    }
    return EXIT_RAN;
}

int runVerify(CommandContext& context) {
    if (int code = noPositionals(context, "verify"); code != EXIT_RAN) {
        return code;
    }
    if (std::optional<int> refused = refuseUnactivated(context)) {
        return *refused;
    }
    int exitCode = EXIT_RAN;
    const std::optional<QString> password = tokenPassword(context, exitCode);
    if (!password) {
        return exitCode;
    }
    const int result = TokenOperations(context.session.store()).verifyPassword(*password);
    // Every positive result counts as success and gets no message, so the value of result= has to
    // be read to tell the kinds of success apart.
    printResult(context, result, result > 0);
    return EXIT_RAN;
}

// Does not use readCheckedPassword, because that would check the old password as soon as it was
// read. Both are read first and checked afterwards, the new one before the old one.
int runChangePassword(CommandContext& context) {
    if (int code = noPositionals(context, "change-password"); code != EXIT_RAN) {
        return code;
    }
    if (std::optional<int> refused = refuseUnactivated(context)) {
        return *refused;
    }
    TokenStore& store = context.session.store();
    const TokenSettings settings = store.settings();
    // Refused before any prompt, so no input line is used up for a token whose password is fixed.
    if (!settings.passwordChangeOffered()) {
        return inputError(QStringLiteral("this token's password cannot be changed"));
    }
    const int minimum = settings.minPasswordLength();
    QString error;
    // With --password-stdin the first line is the old password and the second the new one.
    // Swapping the two reads would swap their meaning for existing scripts.
    const std::optional<QString> oldPassword =
        context.passwords.read(QStringLiteral("Old password: "), error);
    if (!oldPassword) {
        return inputError(error);
    }
    const std::optional<QString> newPassword =
        context.passwords.read(QStringLiteral("New password: "), error);
    if (!newPassword) {
        return inputError(error);
    }
    // The new password is checked before the old one, as on the screen.
    if (newPassword->isEmpty()) {
        return inputError(catalogText(context, TextKey::ChangePasswordViewTextErrorNoNewPassword));
    }
    if (newPassword->size() < minimum) {
        return inputError(
            withMinimum(context, TextKey::ChangePasswordViewTextErrorNewPasswordTooShort, minimum));
    }
    if (oldPassword->isEmpty()) {
        return inputError(catalogText(context, TextKey::ChangePasswordViewTextErrorNoOldPassword));
    }
    // The old password must meet the minimum as well. One that is too short is refused here and
    // never reaches the token operation.
    if (oldPassword->size() < minimum) {
        return inputError(
            withMinimum(context, TextKey::ChangePasswordViewTextErrorOldPasswordTooShort, minimum));
    }
    const int result = TokenOperations(store).changePassword(*oldPassword, *newPassword);
    // Success is 1 here, as for the token information; testing for VTKC_OK would be the wrong
    // comparison.
    printResult(context, result, result == 1);
    return EXIT_RAN;
}

} // namespace velotrix::tokentool
