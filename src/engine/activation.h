// Internals of activation shared with the provider's minting side.
#pragma once

#include <cstdint>

namespace vtkc {

// The mask Q of the code check from the ten serial characters s0..s9:
// (s0, s1, s2, s3 + s4, s5 + s6, s7 + s8, s8, s9), sums modulo 256.
void serial_mask(const uint8_t serial[10], uint8_t mask[8]);

// The transport key of online activation data: the first 16 bytes of SHA-1(password).
void transport_key(const char* activationPassword, uint8_t key[16]);

} // namespace vtkc
