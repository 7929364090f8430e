// Internal to the crypto library: the zeroing behind secure_wipe, inline for the per-block
// paths of the hashes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vtkc::detail {

inline void wipe(void* buffer, size_t length) {
    if (length == 0) {
        return;
    }
#if defined(__GNUC__)
    std::memset(buffer, 0, length);
    // Tells the optimiser the zeros are read, so the memset above cannot be dropped.
    __asm__ __volatile__("" : : "r"(buffer) : "memory");
#else
    volatile uint8_t* bytes = static_cast<volatile uint8_t*>(buffer);
    for (size_t i = 0; i < length; ++i) {
        bytes[i] = 0;
    }
#endif
}

} // namespace vtkc::detail
