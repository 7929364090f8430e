// Which of the processor's cryptographic instructions the primitives use. Each primitive
// that has an accelerated form asks here on every call and falls back to its portable code.
#pragma once

namespace vtkc {

struct CpuFeatures {
    bool aes; // AES-NI, with SSSE3 for the key expansion's byte shuffle
    bool sha; // the SHA extensions, with SSSE3 and SSE4.1
};

// What this processor offers, read once with CPUID.
CpuFeatures detected_cpu_features();

// The detected features, or none while the portable code is forced.
bool use_aes_instructions();
bool use_sha_instructions();

// Makes every primitive take its portable path (true) or the fastest one (false), for the
// tests and benchmarks that compare the two. Not meant to be flipped while other threads
// compute.
void force_portable_primitives(bool force);

} // namespace vtkc
