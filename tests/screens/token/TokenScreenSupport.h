// Shared set-up of the token screen tests: an application with the minted demo token, tokens
// of other types activated in its store, and short ways to act on the shown screens.
#pragma once

#include "AppFixture.h"
#include "ScreenDriver.h"
#include "provider/StaticVectorBuilder.h"

#include <QString>

namespace velotrix::test {

// The demo token type with changes, minted with serial 7654321 and activated offline in the
// application's store with password (the default password for a type without one). Returns
// the activation's result (0 success).
int activateTokenOfType(Application& app, const provider::StaticVectorParams& params,
                        const QString& password);

// The demo token type without a user password.
provider::StaticVectorParams passwordlessTokenType();

// Clears the field, types text into it and presses the action key.
void typeAndNext(ScreenBase& screen, int fieldId, const QString& text);

// The label row of the message screen.
QString messageLabel(ScreenBase& resultView);

} // namespace velotrix::test
