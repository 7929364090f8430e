// The local password: its rules, the key derived from it and its check value.
#pragma once

#include <cstdint>

namespace vtkc {

// 0 when the password passes the length and character rules, else VTKC_ERR_PASSWORD_RULES.
int check_password_rules(const uint8_t sv[56], const char* password);

// The 16-byte password key of a password that passed the rules.
void derive_password_key(const uint8_t sv[56], const uint8_t dv[56], const char* password,
                         uint8_t key[16]);

// The 4-byte check value by the SV's check method; 0 or VTKC_ERR_CHECK_SUM_ZERO.
int password_check_value(const uint8_t sv[56], const char* password, uint8_t check[4]);

// Re-enciphers both secrets of the records in place; oldKey nullptr means they are in clear.
void rekey_secrets(uint8_t sv[56], uint8_t dv[56], const uint8_t* oldKey, const uint8_t newKey[16]);

} // namespace vtkc
