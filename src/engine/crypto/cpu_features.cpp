#include "cpu_features.h"

#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace vtkc {
namespace {

CpuFeatures detect() {
    CpuFeatures features{};
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
        return features;
    }
    const bool ssse3 = (ecx & bit_SSSE3) != 0;
    const bool sse41 = (ecx & bit_SSE4_1) != 0;
    features.aes = ssse3 && (ecx & bit_AES) != 0;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0) {
        features.sha = ssse3 && sse41 && (ebx & bit_SHA) != 0;
    }
#endif
    return features;
}

std::atomic<bool> portableForced{false};

} // namespace

// Read on first use: CPUID is slow under a hypervisor, and a program that never ciphers
// should not pay for it at start.
CpuFeatures detected_cpu_features() {
    static const CpuFeatures features = detect();
    return features;
}

bool use_aes_instructions() {
    return detected_cpu_features().aes && !portableForced.load(std::memory_order_relaxed);
}

bool use_sha_instructions() {
    return detected_cpu_features().sha && !portableForced.load(std::memory_order_relaxed);
}

void force_portable_primitives(bool force) {
    portableForced.store(force, std::memory_order_relaxed);
}

} // namespace vtkc
