/*
 * Holds the decisions of the password and parameters screen as functions of their arguments,
 * without state. Some map a mode to its title, image and result mode, some check the password and
 * the data fields, and the last two judge a result code and whether the screen closes after a
 * failure. Data fields pass through dataFieldValues first, so that firstShortDataField measures
 * the text that is really used.
 */
#include "screens/token/EnterParametersRules.h"

#include "platform/BuildSettings.h"
#include "store/TokenSettings.h"

#include <algorithm>
#include <array>

namespace velotrix {

EnterModeEntries enterModeEntries(EnterMode mode) {
    switch (mode) {
    case EnterMode::Otp:
        return {TextKey::EnterParametersViewTextTitleOTP, ImageKey::VelotrixViewImageOTP};
    case EnterMode::EBanking:
        return {TextKey::EnterParametersViewTextTitleEBanking, ImageKey::VelotrixViewImageEBanking};
    case EnterMode::Signature:
        return {TextKey::EnterParametersViewTextTitleSignature,
                ImageKey::VelotrixViewImageSignature};
    case EnterMode::ESignature:
        return {TextKey::EnterParametersViewTextTitleESignature,
                ImageKey::VelotrixViewImageESignature};
    case EnterMode::TokenInfo:
        break;
    }
    // The token information's entries stand after the switch, so the function returns a value on
    // every path.
    return {TextKey::EnterParametersViewTextTitleVelotrixInfo,
            ImageKey::VelotrixAboutViewImageVelotrixInfo};
}

bool hasDataStage(EnterMode mode) {
    return mode == EnterMode::Signature || mode == EnterMode::ESignature;
}

std::optional<ResultMode> resultModeOf(EnterMode mode) {
    switch (mode) {
    case EnterMode::Otp:
        return ResultMode::Otp;
    case EnterMode::EBanking:
        return ResultMode::EBanking;
    case EnterMode::Signature:
        return ResultMode::Signature;
    case EnterMode::ESignature:
        return ResultMode::ESignature;
    case EnterMode::TokenInfo:
        break;
    }
    return std::nullopt;
}

QString operationPassword(const TokenSettings& settings, const QString& typed) {
    // For a token without a password the typed text is ignored, whatever it holds.
    return settings.usesPassword() ? typed : QString::fromLatin1(build::defaultPassword);
}

std::optional<QString> passwordMessage(const QString& password, int minLength,
                                       const CustomCatalog& catalogue) {
    if (password.isEmpty()) {
        return catalogue.text(TextKey::EnterParametersViewTextErrorNoPassword);
    }
    // With a minimum of 4, "123" gets the too-short message and "1234" passes.
    if (password.size() < minLength) {
        return catalogue.textWithMinPasswordLength(
            TextKey::EnterParametersViewTextErrorPasswordTooShort, minLength);
    }
    return std::nullopt;
}

int shownDataFieldCount(int tokenDataFieldCount) {
    // A token count of 0 still gives one row, and a count of 12 gives 8.
    return std::clamp(tokenDataFieldCount, 1, dataFieldCount);
}

DataFields dataFieldValues(const QStringList& shownTexts) {
    DataFields values;
    // Bounded by both the list and the array: three texts fill slots 0 to 2, and texts beyond the
    // last slot are dropped.
    const qsizetype count = std::min<qsizetype>(shownTexts.size(), dataFieldCount);
    for (qsizetype index = 0; index < count; ++index) {
        values[static_cast<size_t>(index)] = shownTexts[index].left(dataFieldShownWidth);
    }
    return values;
}

LabelKey dataFieldLabelKey(int index) {
    static constexpr std::array<LabelKey, dataFieldCount> keys{
        LabelKey::EnterParametersViewLabelDTF1, LabelKey::EnterParametersViewLabelDTF2,
        LabelKey::EnterParametersViewLabelDTF3, LabelKey::EnterParametersViewLabelDTF4,
        LabelKey::EnterParametersViewLabelDTF5, LabelKey::EnterParametersViewLabelDTF6,
        LabelKey::EnterParametersViewLabelDTF7, LabelKey::EnterParametersViewLabelDTF8};
    // An index out of range takes the nearest label instead of reading past the array: -1 gives
    // the first and 8 the last.
    return keys[static_cast<size_t>(std::clamp(index, 0, dataFieldCount - 1))];
}

std::optional<DataFieldProblem> firstShortDataField(const DataFields& values, int shownCount,
                                                    const CustomizationDocument& document) {
    // The lower bound is 0 here, not 1 as for the shown rows, so a count of 0 checks nothing and
    // passes.
    const int count = std::clamp(shownCount, 0, dataFieldCount);
    for (int index = 0; index < count; ++index) {
        const auto slot = static_cast<size_t>(index);
        const int minLength = document.signatureFields[slot].minLength;
        // A minimum of 0 lets an empty field pass, which makes that field optional.
        if (values[slot].size() >= minLength) {
            continue;
        }
        const CustomCatalog& catalogue = document.catalog;
        QString text = catalogue.text(TextKey::EnterParametersViewTextErrorFieldTooShort);
        // The number goes in before the label, so text inside a label is not searched for the
        // minimum's placeholder.
        CustomCatalog::replacePlaceholder(text, u"%_minfieldlength_%", QString::number(minLength));
        CustomCatalog::replacePlaceholder(text, u"%_field_%",
                                          catalogue.label(dataFieldLabelKey(index)).text);
        return DataFieldProblem{index, text};
    }
    return std::nullopt;
}

bool operationSucceeded(EnterOperation operation, int result) {
    switch (operation) {
    case EnterOperation::Otp:
    case EnterOperation::Signature:
        return result >= 0;
    case EnterOperation::VerifyPassword:
    case EnterOperation::TokenInfo:
        break;
    }
    return result > 0;
}

bool closesAfterFailure(EnterOperation operation, int result, bool tokenUnusable) {
    // A result of 0 closes the token information even if the token does not need activation, while
    // a password check with 0 stays open for another try.
    return tokenUnusable || (operation == EnterOperation::TokenInfo && result == 0);
}

} // namespace velotrix
