// Client keys of the verification interface: made at random, stored only as their hash.
#pragma once

#include <string>
#include <string_view>

namespace velotrix::server {

// 32 random bytes as 64 lower-case hexadecimal digits.
std::string newApiKey();
// SHA-256 of the key's text as 64 lower-case hexadecimal digits.
std::string apiKeyHash(std::string_view key);
// True for 1 to 64 letters, digits, '-', '_' or '.'.
bool isApiKeyName(std::string_view name);

} // namespace velotrix::server
