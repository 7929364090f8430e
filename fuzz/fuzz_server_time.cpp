// Feeds random server time texts and phone times to the readers of the time synchronisation
// and online activation answers. Besides memory errors and undefined behaviour (overflow in
// the digits or the shift) it traps when a text that is not a plain decimal number of seconds
// within the signed 32-bit range is read as a time, or when a shift disagrees with the time
// it came from.
#include "online/TimeSynchronization.h"

#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <limits>

namespace {

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

// The rule written out on its own: an optional "-", then one or more digits only, within range.
std::optional<int64_t> plainNumber(const std::string& text) {
    size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    if (i == text.size()) {
        return std::nullopt;
    }
    constexpr int64_t beyondRange = int64_t{1} << 40; // held there once reached
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        value = std::min(value * 10 + (text[i] - '0'), beyondRange);
    }
    return text[0] == '-' ? -value : value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int32_t phoneTime = input.ConsumeIntegral<int32_t>();
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    const QString text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));

    const std::optional<int32_t> serverTime = velotrix::readServerTime(text);
    const std::optional<int64_t> expected = plainNumber(bytes);
    const bool inRange = expected && *expected >= std::numeric_limits<int32_t>::min() &&
                         *expected <= std::numeric_limits<int32_t>::max();
    check(serverTime.has_value() == inRange);
    if (serverTime) {
        check(*serverTime == *expected);
    }

    const std::optional<int32_t> shift = velotrix::serverTimeShift(text, phoneTime);
    if (!serverTime) {
        check(!shift.has_value());
    } else if (shift) {
        check(int64_t{*shift} == int64_t{*serverTime} - phoneTime);
    } else {
        const int64_t difference = int64_t{*serverTime} - phoneTime;
        check(difference < std::numeric_limits<int32_t>::min() ||
              difference > std::numeric_limits<int32_t>::max());
    }
    return 0;
}
