/*
 * Ties each command name to its argument limits, its accepted options and the function that runs
 * it. The caller finds an entry by name, parses the words against its shape and then calls run.
 * The run functions index their arguments on the strength of these limits, so a limit and the
 * indexes used in its function must change together.
 */
#include "commands.h"
#include "fixed_clock.h"

#include <array>

namespace vtkc::cli {

namespace {

// Each shape holds only a span onto one of these arrays, so they need static storage.
constexpr std::array<std::string_view, 0> NO_OPTIONS{};
constexpr std::array CLOCK_OPTIONS{NOW_OPTION};
constexpr std::array ACTIVATION_OPTIONS{DV_OPTION};

const std::array COMMANDS{
    Command{{"check-sv", 1, 1, NO_OPTIONS}, runCheckSv},
    Command{{"erase", 1, 1, NO_OPTIONS}, runErase},
    Command{{"verify-password", 3, 3, NO_OPTIONS}, runVerifyPassword},
    Command{{"change-password", 4, 4, NO_OPTIONS}, runChangePassword},
    Command{{"change-key", 4, 4, NO_OPTIONS}, runChangeKey},
    Command{{"response", 4, 4, CLOCK_OPTIONS}, runResponse},
    Command{{"signature", 4, 4 + VTKC_FIELD_COUNT, CLOCK_OPTIONS}, runSignature},
    Command{{"activate-offline", 6, 6, ACTIVATION_OPTIONS}, runActivateOffline},
    Command{{"activate-online", 4, 4, ACTIVATION_OPTIONS}, runActivateOnline},
    Command{{"activate-ex", 2, 2, NO_OPTIONS}, runActivateEx},
    Command{{"info", 2, 2, CLOCK_OPTIONS}, runInfo},
    Command{{"date-table", 0, 0, NO_OPTIONS}, runDateTable},
};

} // namespace

const Command* findCommand(std::string_view name) {
    for (const Command& command : COMMANDS) {
        if (command.shape.command == name) {
            return &command;
        }
    }
    return nullptr;
}

} // namespace vtkc::cli
