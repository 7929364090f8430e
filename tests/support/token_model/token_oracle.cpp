/*
 * Turns passwords, serial characters and clear secrets into the sealed records, codes and
 * activation text that tests compare with or feed to a token. A password is first packed into
 * nibbles, and both the record key and the check values start from that packed form. Sealing
 * renders the field builders to bytes and enciphers the two secrets in place; activation text
 * enciphers code parts that already exist. No state is kept between calls, and only sealSecrets
 * changes a caller's record.
 */
#include "token_oracle.h"

#include "oracle.h"

#include <cstdio>

namespace vtest::model {

// Letters of either case give the same nibble: 'A' is 65 - 55 = 10, and 'a' is 97 - 55 = 42, whose
// low four bits are 10 too. A character below '0' wraps: '.' is 46 - 48 = -2, which masks to 14.
uint8_t characterNibble(unsigned char c) {
    const int x = c;
    return static_cast<uint8_t>((x < 58 ? x - 48 : x - 55) & 0x0F);
}

PackedPassword packPassword(std::string_view password) {
    std::string text(password);
    if (text.size() % 2 != 0) {
        // An odd length gets a closing nibble of 13, so "123" packs to the bytes 12 3D with size
        // 2.
        text += 'D';
    }
    PackedPassword packed;
    packed.size = text.size() / 2;
    for (std::size_t i = 0; i < packed.size && i < packed.area.size(); ++i) {
        packed.area[i] =
            static_cast<uint8_t>((characterNibble(static_cast<unsigned char>(text[2 * i])) << 4) |
                                 characterNibble(static_cast<unsigned char>(text[2 * i + 1])));
    }
    return packed;
}

// Reads only the serial bytes of the two records, so the result is the same before and after the
// secrets are sealed. The password must not be empty, since its packed size is the divisor below.
Key16 passwordKey(const Record& svRecord, const Record& dvRecord, std::string_view password) {
    const PackedPassword packed = packPassword(password);
    Key16 expanded{};
    for (std::size_t i = 0; i < expanded.size(); ++i) {
        // Repeats the packed bytes starting from the second one: 12 34 becomes 34 12 34 12 and so
        // on.
        expanded[i] = packed.area[(i + 1) % packed.size];
    }
    Key16 desKey{};
    for (std::size_t i = 0; i < 10; ++i) {
        desKey[i] = expanded[i];
    }
    // The last six of the seven serial digits complete the key; the mask below takes the prefix
    // and the first five.
    for (std::size_t i = 0; i < 6; ++i) {
        desKey[10 + i] = dvRecord[dv::kSerialDigits + 1 + i];
    }
    Block mask{};
    for (std::size_t i = 0; i < 3; ++i) {
        mask[i] = svRecord[sv::kSerialPrefix + i];
    }
    for (std::size_t i = 0; i < 5; ++i) {
        mask[3 + i] = dvRecord[dv::kSerialDigits + i];
    }
    const Block left =
        oracle::tdesEncrypt(desKey, oracle::xorBlocks(oracle::firstHalf(expanded), mask));
    const Block right =
        oracle::tdesEncrypt(desKey, oracle::xorBlocks(oracle::secondHalf(expanded), mask));
    return oracle::concat(left, right);
}

std::string keyText(const Key16& key) {
    return toHex(key);
}

std::array<uint8_t, 4> md5CheckValue(std::string_view password) {
    const PackedPassword packed = packPassword(password);
    // The hash covers the packed bytes followed by as many zero bytes, so "1234" is hashed as 12
    // 34 00 00.
    std::string input(2 * packed.size, '\0');
    for (std::size_t i = 0; i < packed.size; ++i) {
        input[i] = static_cast<char>(packed.area[i]);
    }
    const auto digest = oracle::md5(oracle::bytesOf(input));
    return {digest[0], digest[1], digest[2], digest[3]};
}

unsigned digitSum(std::string_view password) {
    const PackedPassword packed = packPassword(password);
    unsigned sum = 0;
    for (std::size_t j = 0; j < packed.area.size(); ++j) {
        unsigned v = packed.area[j];
        // Works on whole bytes, not decimal digits. For "1234", 0x12 = 18 doubles to 36 and drops
        // to 27, then 0x34 = 52 is added as it is: 79, which checkValue reduces to 15.
        if (j % 2 == 0) {
            v *= 2;
            if (v > 9) {
                v -= 9;
            }
        }
        sum += v;
    }
    return sum;
}

std::array<uint8_t, 4> checkValue(uint8_t method, std::string_view password) {
    switch (method) {
    case 1:
        return {static_cast<uint8_t>(digitSum(password) % 16), 0, 0, 0};
    case 2:
        return md5CheckValue(password);
    default:
        return {0, 0, 0, 0};
    }
}

// Enciphers in place, so the secrets must be in clear on entry; a second call would encipher them
// twice.
void sealSecrets(Record& svRecord, Record& dvRecord, const Key16& key) {
    putBytes(svRecord, sv::kStaticSecret,
             oracle::tdesEncryptEcb(key, getBytes<16>(svRecord, sv::kStaticSecret)));
    putBytes(dvRecord, dv::kTokenSecret,
             oracle::tdesEncryptEcb(key, getBytes<16>(dvRecord, dv::kTokenSecret)));
}

Key16 staticSecretUnder(const Record& svRecord, const Key16& key) {
    return oracle::tdesDecryptEcb(key, getBytes<16>(svRecord, sv::kStaticSecret));
}

Key16 tokenSecretUnder(const Record& dvRecord, const Key16& key) {
    return oracle::tdesDecryptEcb(key, getBytes<16>(dvRecord, dv::kTokenSecret));
}

SealedToken sealToken(const StaticVectorFields& svFields, const DynamicVectorFields& dvFields,
                      const Key16& key) {
    SealedToken token{svFields.bytes(), dvFields.bytes(), key, keyText(key)};
    sealSecrets(token.sv, token.dv, key);
    return token;
}

SealedToken sealTokenWithPassword(const StaticVectorFields& svFields, DynamicVectorFields dvFields,
                                  std::string_view password) {
    // The check value must be set before sealToken renders the fields, or the sealed DV would
    // carry the old one.
    dvFields.passwordCheck = checkValue(svFields.passwordCheckMethod, password);
    const Key16 key = passwordKey(svFields.bytes(), dvFields.bytes(), password);
    return sealToken(svFields, dvFields, key);
}

Record erased(Record dvRecord) {
    auto zero = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i <= to; ++i) {
            dvRecord[i] = 0;
        }
    };
    // Both ends are inclusive. The serial digits (2-8) and both counters (34-37 and 42-45)
    // survive, while the secret, the check value and the tries are cleared.
    zero(0, 1);
    zero(9, 32);
    zero(38, 40);
    zero(46, 55);
    return dvRecord;
}

Block serialMask(std::string_view s) {
    auto c = [&](std::size_t i) { return static_cast<uint8_t>(s[i]); };
    // Needs at least ten characters. Pairs are added as character codes, so '1' and '2' give 0x31
    // + 0x32 = 0x63. Character 8 enters two of the bytes.
    return {c(0),
            c(1),
            c(2),
            static_cast<uint8_t>(c(3) + c(4)),
            static_cast<uint8_t>(c(5) + c(6)),
            static_cast<uint8_t>(c(7) + c(8)),
            c(8),
            c(9)};
}

namespace {
bool oddByte(uint8_t b) {
    int ones = 0;
    for (int i = 0; i < 8; ++i) {
        ones += (b >> i) & 1;
    }
    return ones % 2 == 1;
}
} // namespace

bool hasOddParity(const Block& block) {
    for (uint8_t b : block) {
        if (!oddByte(b)) {
            return false;
        }
    }
    return true;
}

Block withOddParity(Block block) {
    for (uint8_t& b : block) {
        if (!oddByte(b)) {
            // Flipping the lowest bit changes the count of ones by one: 0x03 becomes 0x02.
            b = static_cast<uint8_t>(b ^ 1);
        }
    }
    return block;
}

std::string decimal20(const Block& block) {
    char text[32];
    // The largest 32-bit value, 4294967295, has ten digits, so zero padding gives exactly 20
    // characters for each block.
    std::snprintf(text, sizeof text, "%010u%010u", getBe32(&block[0]), getBe32(&block[4]));
    return text;
}

Key16 transportKey(std::string_view activationPassword) {
    const auto digest = oracle::sha1(oracle::bytesOf(activationPassword));
    Key16 key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = digest[i];
    }
    return key;
}

Block mintCodePart(const Key16& staticSecret, const Block& secretHalf, const Block& mask) {
    return oracle::tdesEncrypt(staticSecret, oracle::xorBlocks(secretHalf, mask));
}

std::string codeText(const Block& part, bool decimal) {
    return decimal ? decimal20(part) : toHex(part);
}

std::string activationData(const Record& svInClear, std::string_view serialHex,
                           const Key16& transport, std::span<const Block> codeParts, bool decimal) {
    Record travelling = svInClear;
    putBytes(travelling, sv::kStaticSecret,
             oracle::tdesEncryptEcb(transport, getBytes<16>(svInClear, sv::kStaticSecret)));
    std::string data = toHex(travelling) + std::string(serialHex);
    for (const Block& part : codeParts) {
        data += codeText(oracle::tdesEncrypt(transport, part), decimal);
    }
    return data;
}

} // namespace vtest::model
