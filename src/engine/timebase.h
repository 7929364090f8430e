// The engine's time base: one installed clock and UTC calendar arithmetic.
#pragma once

#include <cstdint>

namespace vtkc {

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
int64_t days_from_civil(int64_t year, int month, int day);

} // namespace vtkc
