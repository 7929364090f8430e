// The decisions of the password and parameters screen, apart from its widgets: what each mode
// shows and computes, which message a check gives, and what a facade result leads to.
#pragma once

#include "custom/CustomCatalog.h"
#include "custom/CustomizationDocument.h"
#include "online/ResultPath.h"
#include "screens/token/EnterMode.h"
#include "store/TokenOperations.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace velotrix {

class TokenSettings;

struct EnterModeEntries {
    TextKey title;
    ImageKey image; // its built-in fallback: CustomCatalog::builtinPicture(image)
};
EnterModeEntries enterModeEntries(EnterMode mode);

// Signature and E-Signature: a password stage, then a data stage.
bool hasDataStage(EnterMode mode);

// The result presentation's mode; nullopt for the token information.
std::optional<ResultMode> resultModeOf(EnterMode mode);

// The password the facade receives: the typed one, or the built-in default password when the
// token uses none.
QString operationPassword(const TokenSettings& settings, const QString& typed);

// The message of the first failing password check (empty, then shorter than minLength
// characters), or nullopt when the password passes. A minimum of 0 leaves the empty check.
std::optional<QString> passwordMessage(const QString& password, int minLength,
                                       const CustomCatalog& catalogue);

// How many data rows the signature modes show: the token's data field count within 1 ... 8.
int shownDataFieldCount(int tokenDataFieldCount);

// The values handed to the facade: the first dataFieldShownWidth characters (the ones that
// are validated and signed) of each of the shown fields' texts, empty beyond them.
DataFields dataFieldValues(const QStringList& shownTexts);

struct DataFieldProblem {
    int field; // 0 is data field 1
    QString message;
};

// The first of the first shownCount values shorter than its field's minimum length, with
// the field-too-short message naming the field by its catalogue label; nullopt when every
// shown value is long enough.
std::optional<DataFieldProblem> firstShortDataField(const DataFields& values, int shownCount,
                                                    const CustomizationDocument& document);

// The catalogue label of data field index (0 is data field 1).
LabelKey dataFieldLabelKey(int index);

// Whether a facade result is a success: the code operations (one-time password, signature)
// succeed at 0 or above, the token information and the password check above 0.
enum class EnterOperation { Otp, Signature, VerifyPassword, TokenInfo };
bool operationSucceeded(EnterOperation operation, int result);

// After the message of a failed operation: the screen closes when the token is unusable, and
// the token information also when the result was 0 (the token was just erased).
bool closesAfterFailure(EnterOperation operation, int result, bool tokenUnusable);

} // namespace velotrix
