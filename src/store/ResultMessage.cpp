#include "store/ResultMessage.h"

#include "custom/CustomCatalog.h"
#include "store/TokenResult.h"
#include "store/TokenStore.h"

#include <array>

namespace velotrix {

namespace {

// Which placeholder of the chosen text is filled, and from what.
enum class Fill {
    Nothing,
    ErrorCode,          // "%_errorcode_%": the result code in decimal
    PasswordTriesLeft,  // "%_nbtriesleft_%": the password tries left of the stored DV
    ActivationTriesLeft // "%_nbtriesleft_%": the activation tries left of the stored DV
};

// The codes first ... last (first <= last) show text, filled as fill says.
struct MessageRule {
    int first;
    int last;
    TextKey text;
    Fill fill;
};

// A result of 0 is the password check of a token that the error action has just erased;
// hence the reactivation text, shared with the response of an erased token (-5007). The
// static-vector code -5029 is missing on purpose: it gets the default text.
constexpr std::array messageRules{
    MessageRule{0, 0, TextKey::ChangePasswordViewTextErrorReactivationNeeded, Fill::Nothing},
    MessageRule{-5007, -5007, TextKey::ChangePasswordViewTextErrorReactivationNeeded,
                Fill::Nothing},
    MessageRule{-5101, -5101, TextKey::EnterParametersViewTextErrorPasswordInvalid,
                Fill::PasswordTriesLeft},
    MessageRule{-5082, -5082, TextKey::EnterParametersViewTextErrorReactivationNeeded,
                Fill::Nothing},
    MessageRule{-5081, -5081, TextKey::ActivationViewTextErrorReactivationFails,
                Fill::ActivationTriesLeft},
    MessageRule{-5020, -5020, TextKey::ActivationViewTextErrorSVFails, Fill::Nothing},
    MessageRule{-5033, -5030, TextKey::ActivationViewTextErrorSVFails, Fill::Nothing},
    MessageRule{-5041, -5040, TextKey::ActivationViewTextErrorSVFails, Fill::Nothing},
    MessageRule{-5045, -5043, TextKey::ActivationViewTextErrorSVFails, Fill::Nothing},
    MessageRule{-5050, -5050, TextKey::ActivationViewTextErrorSVFails, Fill::Nothing},
    MessageRule{-5058, -5053, TextKey::ActivationViewTextErrorSVFails, Fill::Nothing},
    MessageRule{-5071, -5062, TextKey::ActivationViewTextErrorSVFails, Fill::Nothing},
    MessageRule{-5005, -5005, TextKey::ActivationViewTextErrorPasswordFails, Fill::Nothing},
    MessageRule{-5003, -5003, TextKey::ActivationViewTextErrorSerialFails, Fill::Nothing},
    MessageRule{-5002, -5002, TextKey::ActivationViewTextErrorACode2Fails, Fill::Nothing},
    MessageRule{-5001, -5001, TextKey::ActivationViewTextErrorACode1Fails, Fill::Nothing},
    MessageRule{storageFailedResult, storageFailedResult, TextKey::StorageCorruptedText,
                Fill::Nothing},
};

constexpr MessageRule defaultRule{0, 0, TextKey::DefaultError, Fill::ErrorCode};

const MessageRule& ruleFor(int result) {
    for (const MessageRule& rule : messageRules) {
        if (result >= rule.first && result <= rule.last) {
            return rule;
        }
    }
    return defaultRule;
}

} // namespace

QString resultMessage(int result, const CustomCatalog& catalog, const TokenStore& store) {
    const MessageRule& rule = ruleFor(result);
    QString text = catalog.text(rule.text);
    switch (rule.fill) {
    case Fill::Nothing:
        break;
    case Fill::ErrorCode:
        CustomCatalog::replacePlaceholder(text, u"%_errorcode_%", QString::number(result));
        break;
    case Fill::PasswordTriesLeft:
        CustomCatalog::replacePlaceholder(text, u"%_nbtriesleft_%",
                                          QString::number(store.settings().passwordTriesLeft()));
        break;
    case Fill::ActivationTriesLeft:
        CustomCatalog::replacePlaceholder(text, u"%_nbtriesleft_%",
                                          QString::number(store.settings().activationTriesLeft()));
        break;
    }
    return text;
}

} // namespace velotrix
