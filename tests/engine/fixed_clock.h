#pragma once
// Installs a fixed platform clock for the lifetime of the object and restores the system clock
// afterwards. The engine's clock hook is a plain function, so the reading lives in a static.

#include <cstdint>
#include <ctime>
#include <vtkc/vtkc.h>

namespace vtest {

class FixedClock {
public:
    explicit FixedClock(const VTKC_ClockReading& reading) {
        current() = reading;
        VTKC_SetClock(&read);
    }
    ~FixedClock() { VTKC_SetClock(nullptr); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

    void set(const VTKC_ClockReading& reading) { current() = reading; }

    // The reading as seconds since 1970 (libc's conversion, independent of the engine's).
    static int32_t secondsOf(const VTKC_ClockReading& r) {
        std::tm cal{};
        cal.tm_year = r.year - 1900;
        cal.tm_mon = r.month - 1;
        cal.tm_mday = r.day;
        cal.tm_hour = r.hour;
        cal.tm_min = r.minute;
        cal.tm_sec = r.second;
        return static_cast<int32_t>(timegm(&cal));
    }

private:
    static VTKC_ClockReading& current() {
        static VTKC_ClockReading reading{};
        return reading;
    }
    static void read(VTKC_ClockReading* now) { *now = current(); }
};

// Monday, 5 October 2009, 14:03:09 UTC.
inline constexpr VTKC_ClockReading kOctober2009 = {2009, 10, 5, 14, 3, 9};

} // namespace vtest
