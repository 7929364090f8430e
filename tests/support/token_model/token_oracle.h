#pragma once
// The token family's own rules (password key, check values, sealed secrets, activation codes
// and activation data), computed from their definitions with the libcrypto oracle,
// independently of the engine and of the provider library. Both sides of an activation are
// here: the code a provider mints is the one a token checks.

#include "token_records.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vtest::model {

// The packed password: m/2 bytes at the start of a 16-byte area, the rest zero.
struct PackedPassword {
    Key16 area{};
    std::size_t size = 0;
};

// Nibble of a password or code character: (x - 48) below 58, (x - 55) otherwise, mod 16.
uint8_t characterNibble(unsigned char c);
PackedPassword packPassword(std::string_view password);
Key16 passwordKey(const Record& svRecord, const Record& dvRecord, std::string_view password);
std::string keyText(const Key16& key);
std::array<uint8_t, 4> md5CheckValue(std::string_view password);
// The digit sum before the modulo; 0 means the password cannot have a digit-sum check value.
unsigned digitSum(std::string_view password);
std::array<uint8_t, 4> checkValue(uint8_t method, std::string_view password);

// Secrets of the records: SV 5-20 and DV 10-25, two-key triple DES in ECB mode.
void sealSecrets(Record& svRecord, Record& dvRecord, const Key16& key);
Key16 staticSecretUnder(const Record& svRecord, const Key16& key);
Key16 tokenSecretUnder(const Record& dvRecord, const Key16& key);

// A token whose secrets are sealed under key (the fields' secrets are taken in clear).
struct SealedToken {
    Record sv{};
    Record dv{};
    Key16 key{};
    std::string keyText;
};
SealedToken sealToken(const StaticVectorFields& svFields, const DynamicVectorFields& dvFields,
                      const Key16& key);
SealedToken sealTokenWithPassword(const StaticVectorFields& svFields, DynamicVectorFields dvFields,
                                  std::string_view password);

// The erase of the error action.
Record erased(Record dvRecord);

// Activation codes.
Block serialMask(std::string_view serial10);
bool hasOddParity(const Block& block);
Block withOddParity(Block block);
std::string decimal20(const Block& block);
Key16 transportKey(std::string_view activationPassword);
// The code part C for which the token derives the secret half D: decrypt(C) XOR Q = D.
Block mintCodePart(const Key16& staticSecret, const Block& secretHalf, const Block& mask);
// A code part as the user types it: 16 hexadecimal or 20 decimal characters.
std::string codeText(const Block& part, bool decimal);
// Online activation data: the SV with its static secret enciphered under the transport key,
// the serial digits as hexadecimal ASCII, then every code part enciphered under the transport
// key, as codeText gives it.
std::string activationData(const Record& svInClear, std::string_view serialHex,
                           const Key16& transport, std::span<const Block> codeParts, bool decimal);

} // namespace vtest::model
