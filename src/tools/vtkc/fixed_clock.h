// The --now option: a platform clock that always reads one given time.
#pragma once

#include "Invocation.h"

#include <optional>

namespace vtkc::cli {

inline constexpr std::string_view NOW_OPTION = "--now";

// With --now T (seconds since 1970-01-01 00:00:00 UTC, signed 32-bit) installs a clock that
// reads T for the rest of the process; without it the engine keeps the system clock.
std::optional<UsageError> applyNowOption(const Invocation& invocation);

} // namespace vtkc::cli
