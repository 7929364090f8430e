/*
 * Takes static vector parameters through three steps, building the vector, minting an offline
 * activation and activating it in the application's store, and stops at the first step with a
 * nonzero code. The screen helpers are thin combinations of ScreenDriver calls.
 */
#include "TokenScreenSupport.h"

#include "platform/BuildSettings.h"
#include "provider/DemoToken.h"
#include "provider/OfflineMinter.h"
#include "screens/ResultView.h"

#include <QLineEdit>

namespace velotrix::test {

namespace {
// Constant, so that minting gets the same entropy in every run.
constexpr provider::MintingEntropy entropy = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                              0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
constexpr int noUserPassword = 15;
} // namespace

int activateTokenOfType(Application& app, const provider::StaticVectorParams& params,
                        const QString& password) {
    const provider::BuiltStaticVector built = provider::buildStaticVector(params);
    // The three steps share one return value, so a nonzero result alone does not tell which of
    // them failed.
    if (built.code != 0) {
        return built.code;
    }
    const provider::OfflineActivation minted =
        provider::mintOfflineActivation(built.sv, "7654321", entropy);
    if (minted.code != 0) {
        return minted.code;
    }
    return app.tokenOperations().activateOffline(
        QString::fromStdString(minted.svText), QString::fromStdString(minted.serial),
        QString::fromStdString(minted.code1), QString::fromStdString(minted.code2), password);
}

provider::StaticVectorParams passwordlessTokenType() {
    provider::StaticVectorParams params = provider::demoTokenParams();
    params.checkMethod = noUserPassword;
    params.minPasswordLength = 0;
    return params;
}

void typeAndNext(ScreenBase& screen, int fieldId, const QString& text) {
    // Without such a line edit only the clearing is skipped; the typing and the key press still
    // follow.
    if (auto* field = ScreenDriver::control<QLineEdit>(screen, fieldId)) {
        field->clear();
    }
    ScreenDriver::typeInto(screen, fieldId, text);
    ScreenDriver::pressKey(screen, Qt::Key_F5);
}

QString messageLabel(ScreenBase& resultView) {
    return ScreenDriver::textOf(resultView, resultcontrol::label);
}

} // namespace velotrix::test
