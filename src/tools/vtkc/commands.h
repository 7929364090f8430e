// The commands of vtkc: each makes one engine call and describes its outputs.
#pragma once

#include "Invocation.h"
#include "Output.h"

#include <variant>

namespace vtkc::cli {

// Names the starting DV of an activation (default: 56 zero bytes).
inline constexpr std::string_view DV_OPTION = "--dv";

// The lines to print when the engine ran, or why it could not run.
using CommandResult = std::variant<Output, UsageError>;

struct Command {
    CommandShape shape;
    CommandResult (*run)(const Invocation& invocation);
};

// The command of that name, or nullptr.
const Command* findCommand(std::string_view name);

CommandResult runCheckSv(const Invocation& invocation);
CommandResult runErase(const Invocation& invocation);
CommandResult runInfo(const Invocation& invocation);
CommandResult runDateTable(const Invocation& invocation);

CommandResult runVerifyPassword(const Invocation& invocation);
CommandResult runChangePassword(const Invocation& invocation);
CommandResult runChangeKey(const Invocation& invocation);

CommandResult runResponse(const Invocation& invocation);
CommandResult runSignature(const Invocation& invocation);

CommandResult runActivateOffline(const Invocation& invocation);
CommandResult runActivateOnline(const Invocation& invocation);
CommandResult runActivateEx(const Invocation& invocation);

} // namespace vtkc::cli
