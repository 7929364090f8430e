// Feeds random server time texts to the readers of the time synchronisation and the online
// activation answers, with random phone times, for memory errors and undefined behaviour
// (overflow in the digits or in the shift).
#include "online/OnlineActivation.h"
#include "online/TimeSynchronization.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const int32_t phoneTime = input.ConsumeIntegral<int32_t>();
    const std::string textBytes = input.ConsumeRemainingBytesAsString();
    const QString text =
        QString::fromLatin1(textBytes.data(), static_cast<qsizetype>(textBytes.size()));

    const auto serverTime = velotrix::readServerTime(text);
    static_cast<void>(serverTime);
    const auto shift = velotrix::onlineActivationTimeShift(text, phoneTime);
    static_cast<void>(shift);
    return 0;
}
