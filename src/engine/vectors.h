// The engine's names for the record layout of vtkc/records.h and the helpers that encipher
// the secrets.
#pragma once

#include "vtkc/records.h"

#include <cstddef>
#include <cstdint>

namespace vtkc {

constexpr int VECTOR_SIZE = 56;

// Static vector: the parameters of the token type and the static secret.
namespace sv {
constexpr int LENGTH = VTKC_SV_LENGTH;
constexpr int VERSION = VTKC_SV_VERSION;
constexpr int SERIAL_PREFIX = VTKC_SV_SERIAL_PREFIX;
constexpr int STATIC_SECRET = VTKC_SV_STATIC_SECRET;
constexpr int ACTIVATION_DATA_LENGTH = VTKC_SV_ACTIVATION_DATA_LENGTH;
constexpr int ACTIVATION_FORMAT = VTKC_SV_ACTIVATION_FORMAT;
constexpr int CHECK_METHOD = VTKC_SV_CHECK_METHOD;
constexpr int MIN_PASSWORD_LENGTH = VTKC_SV_MIN_PASSWORD_LENGTH;
constexpr int CHANGE_POLICY = VTKC_SV_CHANGE_POLICY;
constexpr int PASSWORD_TRIES = VTKC_SV_PASSWORD_TRIES;
constexpr int SECONDARY_TRIES = VTKC_SV_SECONDARY_TRIES;
constexpr int DISPLAY_SECONDS = VTKC_SV_DISPLAY_SECONDS;
constexpr int DERIVATION_ROUNDS = VTKC_SV_DERIVATION_ROUNDS;
constexpr int ERROR_ACTION = VTKC_SV_ERROR_ACTION;
constexpr int APP1 = VTKC_SV_APP1;
constexpr int APP1_ENCODING = VTKC_SV_APP1_ENCODING;
constexpr int APP2 = VTKC_SV_APP2;
constexpr int FIELD_COUNT = VTKC_SV_FIELD_COUNT;
constexpr int APP2_ENCODING = VTKC_SV_APP2_ENCODING;
constexpr int ACTIVATION_TRIES = VTKC_SV_ACTIVATION_TRIES;
constexpr int APP1_OPTIONS = VTKC_SV_APP1_OPTIONS;
constexpr int APP2_OPTIONS = VTKC_SV_APP2_OPTIONS;
// Offsets inside an application block.
constexpr int APP_FLAGS = VTKC_SV_APP_FLAGS;
constexpr int APP_DOUBLE_LENGTH = VTKC_SV_APP_DOUBLE_LENGTH;
constexpr int APP_LENGTHS = VTKC_SV_APP_LENGTHS;
constexpr int APP_CHECK_DIGIT = VTKC_SV_APP_CHECK_DIGIT;
constexpr int APP_ENABLED = VTKC_SV_APP_ENABLED;

constexpr uint8_t FORMAT_TWO_PARTS = VTKC_SV_FORMAT_TWO_PARTS;
} // namespace sv

// Dynamic vector: the state of one token.
namespace dv {
constexpr int LENGTH = VTKC_DV_LENGTH;
constexpr int STATE = VTKC_DV_STATE;
constexpr int SERIAL_DIGITS = VTKC_DV_SERIAL_DIGITS;
constexpr int ACTIVATION_TRIES_LEFT = VTKC_DV_ACTIVATION_TRIES_LEFT;
constexpr int TOKEN_SECRET = VTKC_DV_TOKEN_SECRET;
constexpr int APP1_COUNTER = VTKC_DV_APP1_COUNTER;
constexpr int APP2_COUNTER = VTKC_DV_APP2_COUNTER;
constexpr int PASSWORD_CHECK = VTKC_DV_PASSWORD_CHECK;
constexpr int PASSWORD_TRIES_LEFT = VTKC_DV_PASSWORD_TRIES_LEFT;
constexpr int SECONDARY_TRIES_LEFT = VTKC_DV_SECONDARY_TRIES_LEFT;

constexpr uint8_t STATE_BLANK = VTKC_DV_STATE_BLANK;
constexpr uint8_t STATE_ACTIVE = VTKC_DV_STATE_ACTIVE;
constexpr uint8_t STATE_PASSWORD_ERROR = VTKC_DV_STATE_PASSWORD_ERROR;
constexpr uint8_t STATE_ACTIVATION_ERROR = VTKC_DV_STATE_ACTIVATION_ERROR;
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
