// libcrypto as the reference the engine's primitives are compared with.
#pragma once

#include "test_bytes.h"

#include <openssl/evp.h>

namespace vtkc::test {

// ECB without padding over whole blocks, through the EVP interface.
Bytes oracle_ecb(const EVP_CIPHER* cipher, const Bytes& key, const Bytes& in, bool encrypt);

// Single DES through libcrypto's two-key triple DES with K1 = K2 = K: E(K, D(K, E(K, x))) is
// E(K, x). Single DES itself sits in libcrypto's optional legacy provider.
Bytes oracle_des(const Bytes& key, const Bytes& in, bool encrypt);

Bytes oracle_digest(const EVP_MD* md, const Bytes& data);

// HMAC-SHA-1 as RFC 2104 defines it (keys longer than 64 bytes hashed).
Bytes oracle_hmac_sha1(const Bytes& key, const Bytes& data);

} // namespace vtkc::test
