// The token information: serial number, event counters and the token's clock.
#include "codec.h"
#include "params.h"
#include "vectors.h"
#include "vtkc/vtkc.h"

#include <cstring>

using namespace vtkc;

namespace {

// The low 16 bits of an application's event counter in decimal, or empty when the
// application is disabled or counts no events.
void counter_text(const uint8_t s[56], const uint8_t d[56], int application, char out[11]) {
    // Gives the offsets of the application's parameter block in the static vector and of its
    // counter in the dynamic one.
    const ApplicationLayout layout = application_layout(application);
    const uint32_t flags = read_be32(s + layout.block + sv::APP_FLAGS);
    out[0] = '\0';
    if ((flags & EVENT_USED) != 0 && s[layout.block + sv::APP_ENABLED] != 0) {
        // The counter is stored with its high byte first, and its upper two bytes are left out: a
        // count of 65537 (00 01 00 01) shows as 1.
        const uint32_t low16 = (uint32_t{d[layout.counter + 2]} << 8) | d[layout.counter + 3];
        format_unsigned(low16, out);
    }
}

// Looks at the flags alone; unlike counter_text it does not consult APP_ENABLED.
bool uses_time(const uint8_t s[56], int application) {
    return (read_be32(s + application_layout(application).block + sv::APP_FLAGS) & LT_TI_USED) != 0;
}

} // namespace

// Neither record is changed or deciphered here. The pointers and serial digits are checked before
// anything is written, so the output buffers stay untouched when an error is returned.
extern "C" int
VTKC_GetTokenInfo(const uint8_t sv[VTKC_VECTOR_SIZE], const uint8_t dv[VTKC_VECTOR_SIZE],
                  char serial[VTKC_SERIAL_LENGTH + 1], char counter1[VTKC_COUNTER_TEXT_CAPACITY],
                  char counter2[VTKC_COUNTER_TEXT_CAPACITY], char clock[VTKC_CLOCK_TEXT_CAPACITY]) {
    if (sv == nullptr) {
        return VTKC_ERR_MISSING_SV;
    }
    if (dv == nullptr) {
        return VTKC_ERR_MISSING_DV;
    }
    if (serial == nullptr || counter1 == nullptr || counter2 == nullptr || clock == nullptr) {
        return VTKC_ERR_MISSING_INFO_OUTPUT;
    }
    for (int i = 0; i < VTKC_SERIAL_DIGITS; ++i) {
        if (!is_decimal_digit(static_cast<char>(dv[vtkc::dv::SERIAL_DIGITS + i]))) {
            return VTKC_ERR_SERIAL_NOT_DIGITS;
        }
    }
    // The serial number is split over the records: three prefix characters from the static vector,
    // copied unchecked, then the seven digits from the dynamic one.
    std::memcpy(serial, sv + vtkc::sv::SERIAL_PREFIX, 3);
    std::memcpy(serial + 3, dv + vtkc::dv::SERIAL_DIGITS, 7);
    serial[VTKC_SERIAL_LENGTH] = '\0';
    counter_text(sv, dv, 1, counter1);
    counter_text(sv, dv, 2, counter2);
    clock[0] = '\0';
    // One application with a time flag is enough for the clock text; otherwise it stays empty. The
    // time shown is the engine's current time without a shift.
    if (uses_time(sv, 1) || uses_time(sv, 2)) {
        VTKC_Calendar calendar{};
        VTKC_BreakDownTime(VTKC_CurrentTime(), &calendar);
        VTKC_FormatClock(&calendar, clock);
    }
    return VTKC_OK;
}
