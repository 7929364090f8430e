/*
 * Derives each expected value from one primitive: tdesBlock runs a single 8-byte block through
 * OpenSSL. codeBlock masks the wanted secret half with the serial characters and enciphers it
 * under the static secret; offlineCode prints that block as hex, while activationData enciphers it
 * once more under a key hashed from the password. eventResponse and timeResponse encrypt a counter
 * or a time step under the secret half, share decimalResponse for the digits, then overwrite one
 * digit with the last decimal digit of their input. Nothing is kept between calls.
 */
#include "token_oracle.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/sha.h>

namespace vtkc::test {

namespace {

// A failure is recorded without ending the test, and the block is returned as it stands, so
// callers carry on with a value that means nothing.
Block tdesBlock(const Key16& key, const Block& in, bool encrypt) {
    Block out{};
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
        EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int length = 0;
    // The chain stops at the first call that fails. Padding is switched off because the block is
    // already full and no final call follows: with padding on, decryption would hold the block
    // back and length would not be 8.
    const bool ok = context != nullptr &&
                    EVP_CipherInit_ex(context.get(), EVP_des_ede_ecb(), nullptr, key.data(),
                                      nullptr, encrypt ? 1 : 0) == 1 &&
                    EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1 &&
                    EVP_CipherUpdate(context.get(), out.data(), &length, in.data(),
                                     static_cast<int>(in.size())) == 1 &&
                    length == static_cast<int>(in.size());
    EXPECT_TRUE(ok) << "OpenSSL two-key triple DES failed";
    return out;
}

// Single DES under k: two-key triple DES with both halves equal.
Block desEncrypt(const Block& k, const Block& in) {
    Key16 key{};
    // With equal halves the middle decryption undoes the first encryption, which leaves one
    // encryption under k.
    std::memcpy(key.data(), k.data(), 8);
    std::memcpy(key.data() + 8, k.data(), 8);
    return tdesEncrypt(key, in);
}

Key16 staticSecret(const Record& sv) {
    Key16 key{};
    std::memcpy(key.data(), &sv[5], key.size());
    return key;
}

// Mask of the code check over the ten serial characters s0 ... s9.
Block serialMask(const Record& sv, const std::string& serialDigits) {
    // Three characters come from record bytes 2 to 4 and the rest from serialDigits, so seven
    // digits are needed; with fewer, at() throws std::out_of_range.
    std::string s(reinterpret_cast<const char*>(&sv[2]), 3);
    s += serialDigits;
    auto at = [&s](size_t i) { return static_cast<uint8_t>(s.at(i)); };
    // Ten characters fit in eight bytes by adding pairs: digits '3' and '4' give 0x33 + 0x34 =
    // 0x67. Character 8 counts twice, once in a sum and once alone. Two decimal digits add up to
    // at most 0x72, so these sums don't wrap.
    return {at(0),
            at(1),
            at(2),
            static_cast<uint8_t>(at(3) + at(4)),
            static_cast<uint8_t>(at(5) + at(6)),
            static_cast<uint8_t>(at(7) + at(8)),
            at(8),
            at(9)};
}

Block xorBlocks(const Block& a, const Block& b) {
    Block out{};
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<uint8_t>(a[i] ^ b[i]);
    }
    return out;
}

// Both steps can be reversed: deciphering with the same static secret and applying the same mask
// again gives back secretHalf.
Block codeBlock(const Record& sv, const std::string& serialDigits, const Block& secretHalf) {
    return tdesEncrypt(staticSecret(sv), xorBlocks(secretHalf, serialMask(sv, serialDigits)));
}

// Decimal output, variant 0: every nibble of 10 or more loses 10; six characters.
std::string decimalResponse(const Block& result) {
    std::string text = hex(result);
    for (char& c : text) {
        if (c >= 'A') {
            // This relies on capital letters from hex: 'C' becomes '2', while a small 'c' would
            // become 'R'.
            c = static_cast<char>('0' + (c - 'A'));
        }
    }
    return text.substr(0, 6);
}

} // namespace

Block tdesEncrypt(const Key16& key, const Block& in) {
    return tdesBlock(key, in, true);
}

Key16 transportKey(const std::string& activationPassword) {
    std::array<uint8_t, SHA_DIGEST_LENGTH> digest{};
    SHA1(reinterpret_cast<const unsigned char*>(activationPassword.data()),
         activationPassword.size(), digest.data());
    Key16 key{};
    std::memcpy(key.data(), digest.data(), key.size());
    return key;
}

std::string offlineCode(const Record& sv, const std::string& serialDigits,
                        const Block& secretHalf) {
    return hex(codeBlock(sv, serialDigits, secretHalf));
}

std::string activationData(const Record& sv, const std::string& serialDigits,
                           const Block& secretHalf, const std::string& activationPassword) {
    const Key16 transport = transportKey(activationPassword);
    // Only the copy gets the enciphered secret, because codeBlock below still needs the clear one
    // from sv.
    Record travelling = sv;
    // The secret is enciphered as two independent blocks, bytes 5 to 12 and bytes 13 to 20.
    for (size_t half = 0; half < 2; ++half) {
        Block block{};
        std::memcpy(block.data(), &sv[5 + 8 * half], 8);
        block = tdesEncrypt(transport, block);
        std::memcpy(&travelling[5 + 8 * half], block.data(), 8);
    }
    std::string data = hex(travelling);
    for (const char digit : serialDigits) {
        // Each digit is written as the hex of its ASCII code, so "7" becomes "37" and seven digits
        // take 14 characters.
        data += '3';
        data += digit;
    }
    return data + hex(tdesEncrypt(transport, codeBlock(sv, serialDigits, secretHalf)));
}

std::string eventResponse(const Block& secretHalf, uint32_t counter) {
    // The counter fills the first four bytes, highest byte first: 258 gives 00 00 01 02 and four
    // zero bytes. Its last decimal digit, 8, then replaces the second character of the response.
    const Block input{static_cast<uint8_t>(counter >> 24),
                      static_cast<uint8_t>(counter >> 16),
                      static_cast<uint8_t>(counter >> 8),
                      static_cast<uint8_t>(counter),
                      0,
                      0,
                      0,
                      0};
    std::string response = decimalResponse(desEncrypt(secretHalf, input));
    response[1] = static_cast<char>('0' + counter % 10);
    return response;
}

std::string timeResponse(const Block& secretHalf, int32_t time) {
    // The cast comes before the division, so a negative time becomes a large step rather than a
    // negative one: -8 gives 536870911. A time of 100 gives step 12.
    const uint32_t step = static_cast<uint32_t>(time) / 8;
    // The step goes into the last four bytes, where the event counter uses the first four. For
    // step 12 the block ends in 0C and the first character of the response becomes '2'.
    const Block input{0,
                      0,
                      0,
                      0,
                      static_cast<uint8_t>(step >> 24),
                      static_cast<uint8_t>(step >> 16),
                      static_cast<uint8_t>(step >> 8),
                      static_cast<uint8_t>(step)};
    std::string response = decimalResponse(desEncrypt(secretHalf, input));
    response[0] = static_cast<char>('0' + step % 10);
    return response;
}

} // namespace vtkc::test
