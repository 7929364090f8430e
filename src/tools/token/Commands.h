// The subcommands of velotrix-token. Each returns the process exit code: EXIT_RAN when the
// token operation ran (its result and message, or its outputs, are printed), EXIT_USAGE for
// arguments or input that the screens would have refused before calling the token.
#pragma once

#include "Arguments.h"
#include "PasswordInput.h"
#include "TokenSession.h"

namespace velotrix::tokentool {

struct CommandContext {
    TokenSession& session;
    const Arguments& arguments;
    PasswordInput& passwords;
};

int runStatus(CommandContext& context);
int runActivateOffline(CommandContext& context);
int runOtp(CommandContext& context);
int runSign(CommandContext& context);
int runInfo(CommandContext& context);
int runVerify(CommandContext& context);
int runChangePassword(CommandContext& context);

} // namespace velotrix::tokentool
