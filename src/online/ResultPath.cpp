/*
 * Decides from the mode and its application's option bits whether a code is shown, taken online or
 * both, without keeping any state.
 */
#include "online/ResultPath.h"

#include "store/TokenSettings.h"

namespace velotrix {

bool isSignatureMode(ResultMode mode) {
    return mode == ResultMode::Signature || mode == ResultMode::ESignature;
}

uint8_t applicationOptions(ResultMode mode, const TokenSettings& settings) {
    return isSignatureMode(mode) ? settings.signatureOptions() : settings.otpOptions();
}

ResultPath chooseResultPath(ResultMode mode, uint8_t options) {
    const bool plainItem = mode == ResultMode::Otp || mode == ResultMode::Signature;
    // OptionPlainItemOffline wins: with OptionGoesOnline set as well, a plain item stays offline.
    // E-Banking and E-Signature skip this test whatever their bits say.
    if (plainItem &&
        ((options & OptionGoesOnline) == 0 || (options & OptionPlainItemOffline) != 0)) {
        return ResultPath::Offline;
    }
    return (options & OptionCodeBeforeOnline) != 0 ? ResultPath::OnlineAfterConfirm
                                                   : ResultPath::OnlineAtOnce;
}

} // namespace velotrix
