// Internal to the crypto library: byte-order loads and stores. They read and write single
// bytes, so a buffer of any alignment works; compilers turn them into one load or store.
#pragma once

#include <cstdint>

namespace vtkc::detail {

inline uint32_t load_be32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | static_cast<uint32_t>(bytes[3]);
}

inline uint32_t load_le32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[3]) << 24 | static_cast<uint32_t>(bytes[2]) << 16 |
           static_cast<uint32_t>(bytes[1]) << 8 | static_cast<uint32_t>(bytes[0]);
}

inline void store_be32(uint8_t* bytes, uint32_t value) {
    bytes[0] = static_cast<uint8_t>(value >> 24);
    bytes[1] = static_cast<uint8_t>(value >> 16);
    bytes[2] = static_cast<uint8_t>(value >> 8);
    bytes[3] = static_cast<uint8_t>(value);
}

inline void store_le32(uint8_t* bytes, uint32_t value) {
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
    bytes[2] = static_cast<uint8_t>(value >> 16);
    bytes[3] = static_cast<uint8_t>(value >> 24);
}

inline void store_be64(uint8_t* bytes, uint64_t value) {
    store_be32(bytes, static_cast<uint32_t>(value >> 32));
    store_be32(bytes + 4, static_cast<uint32_t>(value));
}

inline void store_le64(uint8_t* bytes, uint64_t value) {
    store_le32(bytes, static_cast<uint32_t>(value));
    store_le32(bytes + 4, static_cast<uint32_t>(value >> 32));
}

} // namespace vtkc::detail
