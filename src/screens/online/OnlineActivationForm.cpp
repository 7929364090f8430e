/*
 * Works on values alone: the activation data is reduced to an ActivatedToken, which then decides
 * the rows, the checks and the choice of local password. Entries are cut to their field lengths
 * both in the checks and in the request, so the text that passed is the text that is used. Nothing
 * is kept between calls: the caller holds token and entries, and must run
 * firstFailedActivationCheck before onlineActivationRequest, which checks nothing itself.
 */
#include "screens/online/OnlineActivationForm.h"

#include "store/TokenOperations.h"
#include "store/TokenResult.h"

namespace velotrix {

namespace {

// One application asking is enough: with otpOptions 0x00 and signatureOptions 0x02 the OR gives
// 0x02, and the user id is wanted.
bool wantsUserId(const TokenSettings& settings) {
    return ((settings.otpOptions() | settings.signatureOptions()) & OptionUsesUserId) != 0;
}

} // namespace

ActivatedToken activatedToken(const QString& activationData) {
    // left() returns shorter data whole, so the settings may receive fewer characters than a full
    // static vector.
    const TokenSettings settings(activationData.left(staticVectorTextWidth), QString());
    return {settings.usesPassword(), settings.minPasswordLength(), wantsUserId(settings)};
}

std::vector<OnlineRow> onlineRows(OnlineStage stage, const ActivatedToken& token) {
    using namespace onlinecontrol;
    if (stage == OnlineStage::Identifier) {
        return {{OnlineField::Identifier, LabelKey::OnlineActivationViewLabelIdentifierSectionTitle,
                 identifierLabel, identifierField, identifierFieldLength, true}};
    }
    std::vector<OnlineRow> rows{{OnlineField::ActivationPassword,
                                 LabelKey::OnlineActivationViewLabelCHSSectionTitle,
                                 activationPasswordLabel, activationPasswordField,
                                 activationPasswordLength, false, activationPasswordReveal}};
    if (token.usesPassword) {
        rows.push_back({OnlineField::LocalPassword,
                        LabelKey::OnlineActivationViewLabelPasswordSectionTitle, passwordLabel,
                        passwordField, localPasswordLength, false, passwordReveal});
    }
    if (token.wantsUserId) {
        // No reveal id is given, so it stays 0 and the row gets no switch.
        rows.push_back({OnlineField::UserId, LabelKey::OnlineActivationViewLabelUserIdSectionTitle,
                        userIdLabel, userIdField, userIdLength, false});
    }
    return rows;
}

std::optional<OnlineCheckFailure> firstFailedActivationCheck(const ActivatedToken& token,
                                                             const OnlineEntry& entry,
                                                             const QString& defaultPassword) {
    // Cut as in the request: of 45 typed characters the first 40 count.
    if (entry.activationPassword.left(activationPasswordLength).isEmpty()) {
        return OnlineCheckFailure{OnlineField::ActivationPassword,
                                  TextKey::OnlineActivationViewTextErrorNoCHS};
    }
    const QString password =
        token.usesPassword ? entry.localPassword.left(localPasswordLength) : defaultPassword;
    // Empty is tested before short so that a missing password gets its own message. With a minimum
    // of 6, no characters give NoPassword, 5 give PasswordTooShort and 6 pass. A defaultPassword
    // goes through the same two tests.
    if (password.isEmpty()) {
        return OnlineCheckFailure{OnlineField::LocalPassword,
                                  TextKey::OnlineActivationViewTextErrorNoPassword};
    }
    if (password.size() < token.minPasswordLength) {
        return OnlineCheckFailure{OnlineField::LocalPassword,
                                  TextKey::OnlineActivationViewTextErrorPasswordTooShort};
    }
    if (token.wantsUserId && entry.userId.left(userIdLength).isEmpty()) {
        return OnlineCheckFailure{OnlineField::UserId,
                                  TextKey::OnlineActivationViewTextErrorNoUserId};
    }
    return std::nullopt;
}

QString activationFailureMessage(const CustomCatalog& catalogue, const OnlineCheckFailure& failure,
                                 const ActivatedToken& token) {
    // Only the too-short text takes the minimum length; the others are used as they stand.
    return failure.text == TextKey::OnlineActivationViewTextErrorPasswordTooShort
               ? catalogue.textWithMinPasswordLength(failure.text, token.minPasswordLength)
               : catalogue.text(failure.text);
}

OnlineActivationRequest onlineActivationRequest(const ActivatedToken& token,
                                                const OnlineEntry& entry,
                                                const ActivationAnswer& answer, int32_t timeShift,
                                                const QString& typedIdentifier,
                                                const QString& defaultPassword) {
    OnlineActivationRequest request;
    request.activationData = answer.activationData.left(activationDataWidth);
    request.timeShift = timeShift;
    request.activationPassword = entry.activationPassword.left(activationPasswordLength);
    request.localPassword =
        token.usesPassword ? entry.localPassword.left(localPasswordLength) : defaultPassword;
    request.userId = entry.userId.left(userIdLength);
    request.identifier = typedIdentifier;
    return request;
}

// tokenUsable matters only for a failed save: result 0 ends the screen even when it is false, and
// other results keep the screen open even when it is true.
bool activationEndsScreen(int result, bool tokenUsable) {
    return result == 0 || (result == storageFailedResult && tokenUsable);
}

} // namespace velotrix
