// The order of the start-up screens and what each end code leads to, without widgets.
#include "screens/startup/StartupFlow.h"

#include "navigation/Navigation.h"

#include <gtest/gtest.h>
#include <vector>

namespace velotrix {
namespace {

using Step = StartupStep;
using Status = CustomizationStatus;

// One scripted run: the facts start-up begins with, the end code each screen gives, and the
// screens expected. A row passes only if both lists have the same length, because each screen that
// comes up uses up exactly one end code.
struct FlowCase {
    const char* name;
    StartupFacts facts;
    std::vector<int> endCodes; // of the screens in the order they come up
    std::vector<Step> steps;   // the screens that come up
};

class StartupFlowOrder : public testing::TestWithParam<FlowCase> {};

TEST_P(StartupFlowOrder, ShowsTheScreensInOrder) {
    const FlowCase& c = GetParam();
    std::vector<Step> shown;
    std::size_t next = 0;
    // The loop header has no increment: the body replaces the step with what the flow answers to
    // the scripted end code. For AgreementDeclined the first step is Agreement, the code exit
    // leads to End, and the loop stops with one screen shown.
    for (Step step = firstStartupStep(c.facts); step != Step::End;) {
        shown.push_back(step);
        // Must come before the read of endCodes[next]: it keeps the index in range, and it also
        // stops a flow that would never reach End.
        ASSERT_LT(next, c.endCodes.size()) << "more screens than expected";
        step = nextStartupStep(step, c.endCodes[next++], c.facts);
    }
    EXPECT_EQ(shown, c.steps);
    // Catches the opposite case, a flow that ends early and leaves scripted codes unused.
    EXPECT_EQ(next, c.endCodes.size());
}

// The facts are given by position, so their order matters: a false first value leads to the
// storage message, the status picks between the not-valid message, customize and home, and a true
// third value brings the agreement. With {true, NotValid, true} the codes back, next, exit lead
// through NotValidMessage, Agreement and Customize. The last argument turns the row's name into
// the test's name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupFlowOrder,
    testing::Values(FlowCase{"Home", {true, Status::Loaded, false}, {endcode::left}, {Step::Home}},
                    FlowCase{"AgreementAccepted",
                             {true, Status::Loaded, true},
                             {endcode::next, endcode::left},
                             {Step::Agreement, Step::Home}},
                    FlowCase{"AgreementDeclined",
                             {true, Status::Loaded, true},
                             {endcode::exit},
                             {Step::Agreement}},
                    FlowCase{"AgreementClosedBySystem",
                             {true, Status::Loaded, true},
                             {endcode::closed},
                             {Step::Agreement}},
                    // Nothing but the storage message, whatever else holds, whatever its end code.
                    FlowCase{"StorageOnFirstRunWithInvalidCustomization",
                             {false, Status::NotValid, true},
                             {endcode::exit},
                             {Step::StorageMessage}},
                    FlowCase{"StorageEndedByBack",
                             {false, Status::Loaded, false},
                             {endcode::back},
                             {Step::StorageMessage}},
                    FlowCase{"NotValidThenAgreementThenCustomize",
                             {true, Status::NotValid, true},
                             {endcode::back, endcode::next, endcode::exit},
                             {Step::NotValidMessage, Step::Agreement, Step::Customize}},
                    FlowCase{"NotValidClosedBySystem",
                             {true, Status::NotValid, false},
                             {endcode::closed},
                             {Step::NotValidMessage}},
                    // A missing or malformed customization has no message of its own.
                    FlowCase{"MissingGoesToCustomize",
                             {true, Status::MissingOrMalformed, false},
                             {endcode::exit},
                             {Step::Customize}},
                    FlowCase{"CustomizeDoneGoesHome",
                             {true, Status::MissingOrMalformed, true},
                             {endcode::next, endcode::done, endcode::left},
                             {Step::Agreement, Step::Customize, Step::Home}},
                    FlowCase{"CustomizeClosedBySystem",
                             {true, Status::NotValid, false},
                             {endcode::back, endcode::closed},
                             {Step::NotValidMessage, Step::Customize}}),
    [](const testing::TestParamInfo<FlowCase>& entry) { return std::string(entry.param.name); });

// Exit on an activation screen reaches start-up as the home screen's end code 4; every other
// end, Exit on the customize screen and Decline included, is the usual exit code 0.
TEST(StartupExitCode, IsFourOnlyWhenTheHomeScreenEndedWithExit) {
    struct Case {
        Step lastStep;
        int endCode;
        int exitCode;
    };
    // The same end code, exit, stands here with four different last steps and gives 4 just for
    // Home, so the result depends on the pair and not on the code alone. The row with Step::End
    // covers a flow in which no screen is named as the last one.
    const Case cases[] = {
        {Step::Home, endcode::exit, 4},
        {Step::Home, endcode::left, 0},
        {Step::Home, endcode::closed, 0},
        {Step::Agreement, endcode::exit, 0},
        {Step::Customize, endcode::exit, 0},
        {Step::StorageMessage, endcode::exit, 0},
        {Step::NotValidMessage, endcode::closed, 0},
        {Step::End, endcode::left, 0},
    };
    for (const Case& c : cases) {
        // The step is cast to int because a scoped enumeration has no stream output of its own; a
        // failure then names the row by its two numbers.
        EXPECT_EQ(startupExitCodeAfter(c.lastStep, c.endCode), c.exitCode)
            << static_cast<int>(c.lastStep) << " " << c.endCode;
    }
}

// Accepting is tied to the one code next. A screen closed by the system counts as not accepted,
// the same as Decline, so the agreement has to be shown again at the next start.
TEST(StartupAgreement, OnlyDeclineAndCloseKeepTheMarker) {
    EXPECT_TRUE(agreementAccepted(endcode::next));
    EXPECT_FALSE(agreementAccepted(endcode::exit));
    EXPECT_FALSE(agreementAccepted(endcode::closed));
}

} // namespace
} // namespace velotrix
