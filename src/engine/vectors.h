// Byte layout of the two 56-byte token records and the helpers that encipher their secrets.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vtkc {

constexpr int VECTOR_SIZE = 56;

// Static vector: the parameters of the token type and the static secret.
namespace sv {
constexpr int LENGTH = 0;
constexpr int VERSION = 1;
constexpr int SERIAL_PREFIX = 2; // 3 ASCII characters
constexpr int STATIC_SECRET = 5; // 16 bytes
constexpr int ACTIVATION_DATA_LENGTH = 21;
constexpr int ACTIVATION_FORMAT = 22;
constexpr int CHECK_METHOD = 23;
constexpr int MIN_PASSWORD_LENGTH = 24;
constexpr int CHANGE_POLICY = 25;
constexpr int PASSWORD_TRIES = 26;
constexpr int SECONDARY_TRIES = 27;
constexpr int DISPLAY_SECONDS = 28;
constexpr int DERIVATION_ROUNDS = 29;
constexpr int ERROR_ACTION = 30;
constexpr int APP1 = 31; // flags 31-34, double length 35, lengths 36, check 37, enabled 38
constexpr int APP1_ENCODING = 39;
constexpr int APP2 = 40;
constexpr int FIELD_COUNT = 48;
constexpr int APP2_ENCODING = 49;
constexpr int ACTIVATION_TRIES = 50;
constexpr int APP1_OPTIONS = 51;
constexpr int APP2_OPTIONS = 52;
// Offsets inside an application block.
constexpr int APP_FLAGS = 0;
constexpr int APP_DOUBLE_LENGTH = 4;
constexpr int APP_LENGTHS = 5; // low nibble response (0 = 16), high nibble host code
constexpr int APP_CHECK_DIGIT = 6;
constexpr int APP_ENABLED = 7;

constexpr uint8_t FORMAT_TWO_PARTS = 0x20;
} // namespace sv

// Dynamic vector: the state of one token.
namespace dv {
constexpr int LENGTH = 0;
constexpr int STATE = 1;
constexpr int SERIAL_DIGITS = 2; // 7 ASCII digits
constexpr int ACTIVATION_TRIES_LEFT = 9;
constexpr int TOKEN_SECRET = 10; // 16 bytes
constexpr int APP1_COUNTER = 34;
constexpr int APP2_COUNTER = 42;
constexpr int PASSWORD_CHECK = 50; // 4 bytes
constexpr int PASSWORD_TRIES_LEFT = 54;
constexpr int SECONDARY_TRIES_LEFT = 55;

constexpr uint8_t STATE_BLANK = 0;
constexpr uint8_t STATE_ACTIVE = 1;
constexpr uint8_t STATE_PASSWORD_ERROR = 5;
constexpr uint8_t STATE_ACTIVATION_ERROR = 6;
} // namespace dv

// Both secrets (SV 5-20, DV 10-25) deciphered / enciphered in place with a 16-byte key,
// two-key triple DES in ECB mode.
void decipher_secrets(uint8_t svRecord[56], uint8_t dvRecord[56], const uint8_t key[16]);
void encipher_secrets(uint8_t svRecord[56], uint8_t dvRecord[56], const uint8_t key[16]);

// The first length bytes (8 or 16) of the token secret (DV 10-25) deciphered in place: what a
// response reads.
void decipher_token_secret(uint8_t dvRecord[56], const uint8_t key[16], size_t length);

// True for the states that count as activated (1, 5, 6).
bool is_activated_state(uint8_t state);

} // namespace vtkc
