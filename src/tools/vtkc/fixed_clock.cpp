/*
 * Replaces the engine's clock with one that reads a fixed time. applyNowOption stores the seconds
 * and installs readFixedClock, which converts them anew on each reading, so a command must call it
 * before the engine.
 */
#include "fixed_clock.h"

#include "arguments.h"
#include "vtkc/vtkc.h"

#include <cstdint>

namespace vtkc::cli {

namespace {

// The clock interface is a plain function pointer, so the fixed time lives here.
int32_t fixedTime = 0;

void readFixedClock(VTKC_ClockReading* now) {
    VTKC_Calendar calendar{};
    VTKC_BreakDownTime(fixedTime, &calendar);
    // The calendar counts years from 1900 and months from 0, so year 124 and month 0 become 2024
    // and 1.
    now->year = calendar.year + 1900;
    now->month = calendar.month + 1;
    now->day = calendar.day;
    now->hour = calendar.hour;
    now->minute = calendar.minute;
    now->second = calendar.second;
}

} // namespace

std::optional<UsageError> applyNowOption(const Invocation& invocation) {
    const std::string* word = invocation.option(NOW_OPTION);
    if (word == nullptr) {
        return std::nullopt;
    }
    const std::optional<int32_t> seconds = parseInt32(*word);
    if (!seconds) {
        return UsageError{"--now needs a signed 32-bit number of seconds, got '" + *word + "'"};
    }
    fixedTime = *seconds;
    VTKC_SetClock(readFixedClock);
    return std::nullopt;
}

} // namespace vtkc::cli
