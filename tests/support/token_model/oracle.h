#pragma once
// Independent oracle for the published primitives, computed with OpenSSL's libcrypto. Block
// ciphers work on single 8-byte blocks without padding; triple DES is the two-key EDE form
// (K1 = key bytes 0-7, K2 = bytes 8-15).

#include "token_records.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace vtest::oracle {

using Digest20 = std::array<uint8_t, 20>;
using Digest16 = std::array<uint8_t, 16>;

Block desEncrypt(const Block& key, const Block& in);
Block desDecrypt(const Block& key, const Block& in);
Block tdesEncrypt(const Key16& key, const Block& in);
Block tdesDecrypt(const Key16& key, const Block& in);
// Two independent blocks (ECB) under two-key triple DES.
Key16 tdesEncryptEcb(const Key16& key, const Key16& in);
Key16 tdesDecryptEcb(const Key16& key, const Key16& in);
Key16 aes128Encrypt(const Key16& key, const Key16& in);

Digest20 sha1(std::span<const uint8_t> data);
Digest16 md5(std::span<const uint8_t> data);
Digest20 hmacSha1(std::span<const uint8_t> key, std::span<const uint8_t> message);

inline std::span<const uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

Block xorBlocks(const Block& a, const Block& b);
Block firstHalf(const Key16& key);
Block secondHalf(const Key16& key);
Key16 concat(const Block& a, const Block& b);

} // namespace vtest::oracle
