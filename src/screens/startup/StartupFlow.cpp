/*
 * Picks the first start-up screen and the one after each step from plain values, with no widget
 * and no stored state. The three helpers form a chain, from storage over customization to the
 * agreement, and each hands on to the next when its own screen is not needed. Entering the chain
 * at a later helper therefore skips the checks already dealt with.
 */
#include "screens/startup/StartupFlow.h"

#include "navigation/Navigation.h"

namespace velotrix {

namespace {

StartupStep afterAgreement(const StartupFacts& facts) {
    return facts.customization == CustomizationStatus::Loaded ? StartupStep::Home
                                                              : StartupStep::Customize;
}

StartupStep afterNotValidMessage(const StartupFacts& facts) {
    // A first run with a NotValid customization goes NotValidMessage, Agreement, Customize, as
    // afterAgreement gives Home only for Loaded.
    return facts.firstRun ? StartupStep::Agreement : afterAgreement(facts);
}

StartupStep afterStorage(const StartupFacts& facts) {
    return facts.customization == CustomizationStatus::NotValid ? StartupStep::NotValidMessage
                                                                : afterNotValidMessage(facts);
}

} // namespace

StartupStep firstStartupStep(const StartupFacts& facts) {
    return facts.storeLoaded ? afterStorage(facts) : StartupStep::StorageMessage;
}

int startupExitCodeAfter(StartupStep lastStep, int lastEndCode) {
    return lastStep == StartupStep::Home && lastEndCode == endcode::exit ? leftByExitCode
                                                                         : startupExitCode;
}

bool agreementAccepted(int endCode) {
    return endCode != endcode::exit && endCode != endcode::closed;
}

StartupStep nextStartupStep(StartupStep step, int endCode, const StartupFacts& facts) {
    // Tested before the switch because NotValidMessage ignores its end code and would otherwise
    // open the next screen after a close.
    if (endCode == endcode::closed)
        return StartupStep::End;
    switch (step) {
    case StartupStep::StorageMessage:
        return StartupStep::End;
    case StartupStep::NotValidMessage:
        return afterNotValidMessage(facts);
    case StartupStep::Agreement:
        return agreementAccepted(endCode) ? afterAgreement(facts) : StartupStep::End;
    case StartupStep::Customize:
        return endCode == endcode::exit ? StartupStep::End : StartupStep::Home;
    case StartupStep::Home:
    case StartupStep::End:
        break;
    }
    return StartupStep::End;
}

} // namespace velotrix
