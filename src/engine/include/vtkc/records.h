/*
 * Velotrix token engine: the byte layout of the two 56-byte records.
 *
 * The engine owns this layout. Code outside the engine that shows what a record holds (the
 * settings store, the token tool) reads the offsets and rules from here rather than keeping
 * its own copy, so a change of the layout or of the tries-left rule has one place.
 */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Static vector (SV): the parameters of the token type and the static secret. */
enum {
    VTKC_SV_LENGTH = 0,
    VTKC_SV_VERSION = 1,
    VTKC_SV_SERIAL_PREFIX = 2, /* 3 ASCII characters */
    VTKC_SV_STATIC_SECRET = 5, /* 16 bytes */
    VTKC_SV_ACTIVATION_DATA_LENGTH = 21,
    VTKC_SV_ACTIVATION_FORMAT = 22,
    VTKC_SV_CHECK_METHOD = 23,
    VTKC_SV_MIN_PASSWORD_LENGTH = 24,
    VTKC_SV_CHANGE_POLICY = 25,
    VTKC_SV_PASSWORD_TRIES = 26,
    VTKC_SV_SECONDARY_TRIES = 27,
    VTKC_SV_DISPLAY_SECONDS = 28,
    VTKC_SV_DERIVATION_ROUNDS = 29,
    VTKC_SV_ERROR_ACTION = 30,
    VTKC_SV_APP1 = 31, /* application block of application 1 */
    VTKC_SV_APP1_ENCODING = 39,
    VTKC_SV_APP2 = 40, /* application block of application 2 */
    VTKC_SV_FIELD_COUNT = 48,
    VTKC_SV_APP2_ENCODING = 49,
    VTKC_SV_ACTIVATION_TRIES = 50,
    VTKC_SV_APP1_OPTIONS = 51,
    VTKC_SV_APP2_OPTIONS = 52,

    /* Offsets inside an application block. */
    VTKC_SV_APP_FLAGS = 0, /* 32-bit flag word, big-endian */
    VTKC_SV_APP_DOUBLE_LENGTH = 4,
    VTKC_SV_APP_LENGTHS = 5, /* low nibble response (0 = 16), high nibble host code */
    VTKC_SV_APP_CHECK_DIGIT = 6,
    VTKC_SV_APP_ENABLED = 7,

    VTKC_SV_SERIAL_PREFIX_LENGTH = 3,
    VTKC_SV_NO_USER_PASSWORD = 15,    /* check method without a user password */
    VTKC_SV_FORMAT_TWO_PARTS = 0x20,  /* activation format bit: a two-part code */
    VTKC_SV_FLAG_EVENT_USED = 0x2000, /* flag word bit: the event counter takes part */
    VTKC_SV_FLAG_TIME_USED = 0x8000   /* flag word bit: the clock takes part */
};

/* Dynamic vector (DV): the state of one token. */
enum {
    VTKC_DV_LENGTH = 0,
    VTKC_DV_STATE = 1,
    VTKC_DV_SERIAL_DIGITS = 2, /* VTKC_SERIAL_DIGITS ASCII digits */
    VTKC_DV_ACTIVATION_TRIES_LEFT = 9,
    VTKC_DV_TOKEN_SECRET = 10, /* 16 bytes */
    VTKC_DV_APP1_COUNTER = 34,
    VTKC_DV_APP2_COUNTER = 42,
    VTKC_DV_PASSWORD_CHECK = 50, /* 4 bytes */
    VTKC_DV_PASSWORD_TRIES_LEFT = 54,
    VTKC_DV_SECONDARY_TRIES_LEFT = 55,

    VTKC_DV_STATE_BLANK = 0,
    VTKC_DV_STATE_ACTIVE = 1,
    VTKC_DV_STATE_PASSWORD_ERROR = 5,
    VTKC_DV_STATE_ACTIVATION_ERROR = 6
};

/* 1 for the states that count as activated (1, 5, 6), else 0. */
int VTKC_IsActivatedState(uint8_t state);

/* The password tries a DV has left, as the screens show them: DV byte 54 in states 1 and 2,
 * bytes 54 and 55 together in state 3, 0 in every other state. Returns 0 for a NULL dv. */
int VTKC_PasswordTriesLeft(const uint8_t dv[56]);

#ifdef __cplusplus
}
#endif
