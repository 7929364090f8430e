// The clock the engine reads, and UTC calendar arithmetic without time zones.
#include "timebase.h"

#include "vtkc/vtkc.h"

#include <atomic>
#include <cstdio>
#include <ctime>

namespace vtkc {

namespace {

// Fills the reading in UTC through gmtime_r, which writes to a local tm, so no static buffer is
// shared between threads.
void system_clock(VTKC_ClockReading* now) {
    const std::time_t seconds = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    // A tm counts years from 1900 and months from 0, while VTKC_TimeFromReading expects the full
    // year and months 1-12: tm_year 124 with tm_mon 0 becomes January 2024.
    now->year = utc.tm_year + 1900;
    now->month = utc.tm_mon + 1;
    now->day = utc.tm_mday;
    now->hour = utc.tm_hour;
    now->minute = utc.tm_min;
    now->second = utc.tm_sec;
}

// Never holds nullptr, because VTKC_SetClock stores system_clock in its place; VTKC_CurrentTime
// therefore calls it without a check. Being atomic, it can be replaced while another thread loads
// it.
std::atomic<VTKC_ClockFunction> installedClock{system_clock};

// C++ division truncates toward zero, so one is subtracted when there is a remainder and the signs
// differ: floor_div(-1, 86400) is 0 - 1 = -1. b must not be 0.
int64_t floor_div(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

} // namespace

// Howard Hinnant's days-from-civil algorithm over 400-year eras.
int64_t days_from_civil(int64_t year, int month, int day) {
    // Years are counted from March, so that a leap day is the last day of its year; January and
    // February belong to the year before.
    year -= month <= 2;
    const int64_t era = floor_div(year, 400);
    const int64_t yearOfEra = year - era * 400;
    const int64_t monthIndex = month > 2 ? month - 3 : month + 9;
    // (153 * monthIndex + 2) / 5 is the number of days before the month, counted from 1 March:
    // April (1) gives 31, May (2) gives 61.
    const int64_t dayOfYear = (153 * monthIndex + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 is the day number of 1970-01-01 counted from
    // 0000-03-01. That date has era 4 and dayOfEra 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

} // namespace vtkc

using namespace vtkc;

extern "C" void VTKC_SetClock(VTKC_ClockFunction clock) {
    // nullptr puts the system clock back.
    installedClock.store(clock != nullptr ? clock : system_clock);
}

extern "C" int32_t VTKC_TimeFromReading(const VTKC_ClockReading* reading) {
    if (reading == nullptr) {
        return -1;
    }
    const int month = reading->month - 1;
    // Only the month and the lower bound of the year are checked. Day, hour, minute and second
    // enter the sum as they are, so hour 24 counts as midnight of the next day.
    if (month < 0 || month > 11 || reading->year < 1970) {
        return -1;
    }
    const int64_t days = days_from_civil(reading->year, month + 1, reading->day);
    const int64_t seconds = days * 86400 + int64_t{reading->hour} * 3600 +
                            int64_t{reading->minute} * 60 + reading->second;
    // The time value is 32 bits wide; later dates wrap as the platform's 32-bit value did.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(seconds)));
}

extern "C" int32_t VTKC_CurrentTime(void) {
    // Zeroed first, so a clock function that writes nothing leaves month 0 and the result is -1.
    VTKC_ClockReading reading{};
    installedClock.load()(&reading);
    return VTKC_TimeFromReading(&reading);
}

extern "C" void VTKC_BreakDownTime(int32_t time, VTKC_Calendar* out) {
    if (out == nullptr) {
        return;
    }
    // Rounding down keeps secondOfDay within 0-86399 for times before 1970 too: time -1 gives day
    // -1 and second 86399, which is 23:59:59.
    const int64_t days = floor_div(time, 86400);
    const int64_t secondOfDay = int64_t{time} - days * 86400;
    out->hour = static_cast<int>(secondOfDay / 3600);
    out->minute = static_cast<int>(secondOfDay % 3600 / 60);
    out->second = static_cast<int>(secondOfDay % 60);
    // The remainder is negative for days before 1970, hence the + 7: day -1 gives (-1 + 7 + 4) % 7
    // = 3, a Wednesday with Sunday as 0.
    out->weekday = static_cast<int>((days % 7 + 7 + 4) % 7); // 1970-01-01 was a Thursday

    // Civil date from days (inverse of days_from_civil).
    const int64_t shifted = days + 719468;
    const int64_t era = floor_div(shifted, 146097);
    const int64_t dayOfEra = shifted - era * 146097;
    // The leap days are taken out before dividing by 365. Day 1460 is the leap day that ends year
    // 3: (1460 - 1) / 365 = 3, where a plain division would already give 4.
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February were counted with the year that began the March before, so they get one
    // year more.
    const int64_t year = yearOfEra + era * 400 + (month <= 2);

    out->day = day;
    // Month from 0 and year from 1900, as in a tm; VTKC_FormatClock relies on both.
    out->month = month - 1;
    out->year = static_cast<int>(year - 1900);
    out->yearday = static_cast<int>(days - days_from_civil(year, 1, 1));
}

extern "C" int VTKC_FormatClock(const VTKC_Calendar* calendar, char out[VTKC_CLOCK_TEXT_CAPACITY]) {
    static constexpr char dayNames[] = "SunMonTueWedThuFriSat";
    static constexpr char monthNames[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    if (calendar == nullptr || out == nullptr) {
        return 0;
    }
    // A breakdown from outside the engine may hold any index; it names no day then.
    const bool dayKnown = calendar->weekday >= 0 && calendar->weekday <= 6;
    const bool monthKnown = calendar->month >= 0 && calendar->month <= 11;
    const char* dayName = dayKnown ? dayNames + 3 * calendar->weekday : "???";
    const char* monthName = monthKnown ? monthNames + 3 * calendar->month : "???";
    // The names are packed three letters each, so weekday 4 starts at offset 12, "Thu", and %.3s
    // stops after it.
    const int length = std::snprintf(
        out, VTKC_CLOCK_TEXT_CAPACITY, "%.3s %.3s %02d %.2d:%.2d:%.2d %d\n", dayName, monthName,
        calendar->day, calendar->hour, calendar->minute, calendar->second, calendar->year + 1900);
    // snprintf returns the length the full text would have had; when the text was cut, the length
    // actually stored is the capacity less the NUL.
    return length < VTKC_CLOCK_TEXT_CAPACITY ? length : VTKC_CLOCK_TEXT_CAPACITY - 1;
}
