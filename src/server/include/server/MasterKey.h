// The server's master key: 32 bytes in a file of 64 hexadecimal digits that only its owner
// may read, and the sealing of secrets under it with AES-256-GCM (a fresh 12-byte nonce per
// seal; the associated data binds a sealed value to its row).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velotrix::server {

class MasterKey {
public:
    static constexpr size_t SIZE = 32;

    explicit MasterKey(const std::array<uint8_t, SIZE>& key) : m_key(key) {}
    ~MasterKey();
    MasterKey(const MasterKey&) = default;
    MasterKey& operator=(const MasterKey&) = default;

    // Reads the key file; refuses a file that others than its owner may read or write, or
    // whose content is not 64 hexadecimal digits (a final line feed allowed).
    static std::optional<MasterKey> load(const std::string& path, std::string& error);
    // Creates the file with mode 0600 and 32 random bytes; fails when it exists.
    static bool create(const std::string& path, std::string& error);

    // Hexadecimal text of nonce, ciphertext and tag.
    std::string seal(const std::vector<uint8_t>& plain, std::string_view associated) const;
    // nullopt when the text is not a sealed value or was not sealed under this key with
    // this associated data.
    std::optional<std::vector<uint8_t>> open(std::string_view sealed,
                                             std::string_view associated) const;

private:
    std::array<uint8_t, SIZE> m_key;
};

// Bytes from the system's cryptographic random source (libcrypto's generator).
std::vector<uint8_t> randomBytes(size_t count);
// count decimal digits, each uniformly chosen.
std::string randomDigits(size_t count);

} // namespace velotrix::server
