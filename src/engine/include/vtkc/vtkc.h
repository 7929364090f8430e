/*
 * Velotrix token engine: the public C interface.
 *
 * The engine is a library of plain functions over caller-owned buffers. It keeps no state
 * between calls (apart from the installed clock), allocates nothing, performs no I/O and
 * never throws. Every function checks its pointer arguments in a fixed order and returns
 * the code of the first missing one; then it works on private copies of the records and
 * writes them back at the points its description names.
 *
 * Records: the static vector (SV) and the dynamic vector (DV) are 56-byte arrays.
 * Texts: NUL-terminated 8-bit strings; characters are taken as unsigned values 0-255.
 * Key text: 32 upper-case hexadecimal characters of the password-derived key.
 *
 * Result codes: 0 is success; 1, 5 and 6 are password statuses; 537, 511 and 147 are
 * argument checks of offline activation; every failure is a negative VTKC_ERR_ constant.
 */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VTKC_VECTOR_SIZE = 56,
    VTKC_VECTOR_TEXT_LENGTH = 112,
    VTKC_KEY_TEXT_LENGTH = 32,
    VTKC_RESPONSE_CAPACITY = 18, /* 16 characters, a check character, the terminator */
    VTKC_HOST_CODE_CAPACITY = 11,
    VTKC_FIELD_COUNT = 8,
    VTKC_FIELD_SIZE = 20,
    VTKC_SERIAL_DIGITS = 7,
    VTKC_SERIAL_LENGTH = 10,
    VTKC_CODE_PART_DIGITS = 20,
    VTKC_TRANSPORT_KEY_SIZE = 16,
    VTKC_COUNTER_TEXT_CAPACITY = 11,
    VTKC_CLOCK_TEXT_CAPACITY = 257,
    VTKC_MAX_PASSWORD_LENGTH = 32,
    VTKC_MAX_ACTIVATION_PASSWORD_LENGTH = 4096
};

/* Result codes. */
enum {
    VTKC_OK = 0,

    /* Password statuses (VTKC_VerifyPassword and the operations on top of it). */
    VTKC_STATUS_ACTIVE = 1,           /* usable token */
    VTKC_STATUS_PASSWORD_ERROR = 5,   /* password error mode; the password may be wrong */
    VTKC_STATUS_ACTIVATION_ERROR = 6, /* activation error mode; the password may be wrong */

    /* Offline activation argument checks (positive by design of the interface). */
    VTKC_MISSING_SV_TEXT = 537,
    VTKC_MISSING_SERIAL = 511,
    VTKC_MISSING_CODE1 = 147,

    /* Data fields of a signature. */
    VTKC_ERR_FIELD_TOO_SHORT = -101,
    VTKC_ERR_FIELD_TOO_LONG = -102,
    VTKC_ERR_FIELD_CHECK = -103,
    VTKC_ERR_FIELD_MIN_RANGE = -105,
    VTKC_ERR_FIELD_MAX_RANGE = -106,
    VTKC_ERR_FIELD_COUNT = -107,
    VTKC_ERR_FIELD_ALPHABET = -108,

    VTKC_ERR_NO_MEMORY = -1501, /* working memory for the password check value */

    VTKC_ERR_CODE_REJECTED = -5001,       /* activation code rejected on a fresh token */
    VTKC_ERR_SERIAL_NOT_DIGITS = -5003,   /* the seven serial digits are not all digits */
    VTKC_ERR_CHECK_SUM_ZERO = -5004,      /* digit-sum check value would be zero */
    VTKC_ERR_CHANGE_NOT_ACTIVE = -5005,   /* password change with old password, state 0 */
    VTKC_ERR_REKEY_NOT_ACTIVE = -5006,    /* re-keying with an old key, state 0 */
    VTKC_ERR_NOT_ACTIVATED = -5007,       /* response from a token in state 0 */
    VTKC_ERR_RESPONSE_LENGTH = -5011,     /* response length differs from the SV's */
    VTKC_ERR_HOST_LENGTH = -5012,         /* host code length differs from the SV's */
    VTKC_ERR_CHECK_WITH_HOST = -5013,     /* check character together with a host code */
    VTKC_ERR_ACTIVATION_LENGTH = -5020,   /* activation inputs of a length not allowed */
    VTKC_ERR_CODE1_LENGTH = -5021,        /* first code part neither 16 nor 20 characters */
    VTKC_ERR_CODE2_LENGTH = -5022,        /* second code part neither 16 nor 20 characters */
    VTKC_ERR_ACTIVATION_PASSWORD = -5023, /* activation password missing, empty, too long */
    VTKC_ERR_PASSWORD_RULES = -5026,      /* local password breaks the length/character rules */
    VTKC_ERR_KEY_TEXT = -5027,            /* key text not 32 upper-case hexadecimal chars */
    VTKC_ERR_PASSWORD_AND_KEY = -5028,    /* activation given a password and a key text */

    /* Static vector validation, in the order of the checks. */
    VTKC_ERR_SV_ACTIVATION_FORMAT = -5029, /* byte 22 */
    VTKC_ERR_SV_ERROR_ACTION = -5031,      /* byte 30 */
    VTKC_ERR_SV_APP1_RESPONSE = -5040,     /* response nibble of byte 36 is 1, 2 or 3 */
    VTKC_ERR_SV_DOUBLE_LENGTH = -5041,     /* byte 35 or 44 neither 0 nor 1 */
    VTKC_ERR_SV_APP1_LENGTHS = -5043,      /* response + host code of application 1 > 16 */
    VTKC_ERR_SV_APP1_CHECK_HOST = -5044,   /* check character with a host code, application 1 */
    VTKC_ERR_SV_APP1_HOST = -5045,         /* host nibble of byte 36 above 10 */
    VTKC_ERR_SV_APP2_RESPONSE = -5050,
    VTKC_ERR_SV_APP2_LENGTHS = -5053,
    VTKC_ERR_SV_APP2_CHECK_HOST = -5054,
    VTKC_ERR_SV_APP2_HOST = -5055,
    VTKC_ERR_SV_APP_ENABLED = -5056,      /* byte 38 or 47 neither 0 nor 1 */
    VTKC_ERR_SV_OUTPUT_ENCODING = -5057,  /* byte 39 or 49 not 0, 1 or 2 */
    VTKC_ERR_SV_FIELD_COUNT = -5058,      /* byte 48 above 8 */
    VTKC_ERR_SV_LENGTH = -5062,           /* byte 0 */
    VTKC_ERR_SV_DATA_LENGTH = -5063,      /* byte 21 */
    VTKC_ERR_SV_CHECK_METHOD = -5064,     /* byte 23 */
    VTKC_ERR_SV_MIN_PASSWORD = -5065,     /* byte 24 */
    VTKC_ERR_SV_CHANGE_POLICY = -5066,    /* byte 25 */
    VTKC_ERR_SV_PASSWORD_TRIES = -5067,   /* byte 26 */
    VTKC_ERR_SV_SECONDARY_TRIES = -5068,  /* byte 27 */
    VTKC_ERR_SV_DISPLAY_SECONDS = -5069,  /* byte 28 */
    VTKC_ERR_SV_VERSION = -5070,          /* byte 1 */
    VTKC_ERR_SV_ACTIVATION_TRIES = -5071, /* byte 50 */

    VTKC_ERR_WRONG_CODE = -5081,         /* wrong activation code, tries left */
    VTKC_ERR_WRONG_CODE_ERASED = -5082,  /* wrong activation code, tries exhausted, erased */
    VTKC_ERR_NO_PASSWORD_NO_KEY = -5096, /* activation with neither password nor key text */
    VTKC_ERR_WRONG_PASSWORD = -5101,     /* wrong password, tries left */

    VTKC_ERR_MISSING_ACTIVATION_DATA = -5130,
    VTKC_ERR_MISSING_SV = -5131,
    VTKC_ERR_MISSING_DV = -5132,
    VTKC_ERR_MISSING_PASSWORD = -5133,
    VTKC_ERR_MISSING_KEY = -5134,
    VTKC_ERR_MISSING_RESPONSE = -5135,
    VTKC_ERR_MISSING_HOST_CODE = -5136,
    VTKC_ERR_MISSING_FIELDS = -5137,
    VTKC_ERR_MISSING_INFO_OUTPUT = -5138,

    /* Codes of this implementation. */
    VTKC_ERR_ENHANCED_SG = -5140,       /* date mode with the event counter is not offered */
    VTKC_ERR_CHALLENGE_OVERFLOW = -5141 /* concatenated fields need more than 72 bytes */
};

/* ---- Static and dynamic vectors -------------------------------------------------------- */

/* Validates a static vector; returns 0 or the first failing VTKC_ERR_SV_ code
 * (VTKC_ERR_MISSING_SV when sv is NULL). The vector is not changed. */
int VTKC_CheckStaticVector(const uint8_t sv[VTKC_VECTOR_SIZE]);

/* The erase of the error action: zeroes DV bytes 0-1, 9-32, 38-40 and 46-55 and keeps the
 * serial digits and both event counters. Returns 0, or VTKC_ERR_MISSING_DV. */
int VTKC_EraseDynamicVector(uint8_t dv[VTKC_VECTOR_SIZE]);

/* Store-side reader: upper- and lower-case hexadecimal digits, two per byte, high nibble
 * first; stops at the first other character (or the end of the text), the remaining bytes
 * are zero. A byte is written only when both its digits were read. Returns the number of
 * whole bytes read (0-56). NULL text reads as 56 zero bytes. */
int VTKC_VectorFromText(const char* text, uint8_t out[VTKC_VECTOR_SIZE]);

/* Engine-side reader: reads exactly 112 characters without validation (a character x gives
 * the nibble x - 48 below 58, x - 55 otherwise, low four bits kept). The caller guarantees
 * that text holds at least 112 characters. */
void VTKC_VectorFromTextUnchecked(const char* text, uint8_t out[VTKC_VECTOR_SIZE]);

/* Writer: 112 upper-case hexadecimal characters and a terminator. */
void VTKC_VectorToText(const uint8_t vector[VTKC_VECTOR_SIZE],
                       char out[VTKC_VECTOR_TEXT_LENGTH + 1]);

/* ---- Responses and signatures -------------------------------------------------------- */

/* One-time password of application 1. key_text comes from VTKC_VerifyPassword;
 * time_shift_seconds is added to the clock. response receives up to 17 characters, host
 * up to 10. Both records are written back re-enciphered whatever the outcome. */
int VTKC_GenerateResponse(uint8_t sv[VTKC_VECTOR_SIZE], uint8_t dv[VTKC_VECTOR_SIZE],
                          const char* key_text, int32_t time_shift_seconds,
                          char response[VTKC_RESPONSE_CAPACITY],
                          char host[VTKC_HOST_CODE_CAPACITY]);

/* Signature of application 2 over up to eight data fields of 20 bytes each (a field ends at
 * its first NUL or space). The caller's fields are not changed. */
int VTKC_GenerateSignature(uint8_t sv[VTKC_VECTOR_SIZE], uint8_t dv[VTKC_VECTOR_SIZE],
                           const char fields[VTKC_FIELD_COUNT][VTKC_FIELD_SIZE],
                           const char* key_text, int32_t time_shift_seconds,
                           char response[VTKC_RESPONSE_CAPACITY],
                           char host[VTKC_HOST_CODE_CAPACITY]);

/* ---- Local password ------------------------------------------------------------------ */

/* Checks password against the DV's check value, counts a wrong try, applies the error
 * action and writes the derived key text (also when the password did not match).
 * Returns 1, 5 or 6 (usable token), 0 (token erased) or a negative code. */
int VTKC_VerifyPassword(const uint8_t sv[VTKC_VECTOR_SIZE], uint8_t dv[VTKC_VECTOR_SIZE],
                        const char* password, char key_text[VTKC_KEY_TEXT_LENGTH + 1]);

/* Sets a new password (old_password NULL: the initial password of an activation whose
 * secrets are in clear) and re-enciphers both secrets under its key. The old password is
 * not compared with the check value: callers verify it first. */
int VTKC_ChangePassword(uint8_t sv[VTKC_VECTOR_SIZE], uint8_t dv[VTKC_VECTOR_SIZE],
                        const char* old_password, const char* new_password);

/* Re-enciphers both secrets from old_key (NULL or empty: the secrets are in clear) to
 * new_key. */
int VTKC_ChangeKey(uint8_t sv[VTKC_VECTOR_SIZE], uint8_t dv[VTKC_VECTOR_SIZE], const char* old_key,
                   const char* new_key);

/* ---- Activation ---------------------------------------------------------------------- */

/* Offline activation from the SV text of the customization (secret in clear), the seven
 * serial digits and one or two code parts (16 hexadecimal or 20 decimal characters each).
 * Exactly one of initial_password and key_text is given. */
int VTKC_ActivateOffline(const char* sv_text, const char* serial, const char* code1,
                         const char* code2, const char* initial_password, const char* key_text,
                         uint8_t sv[VTKC_VECTOR_SIZE], uint8_t dv[VTKC_VECTOR_SIZE]);

/* Online activation from the activation data (142, 146, 158 or 166 characters) and the
 * activation password that unlocks it. */
int VTKC_ActivateOnline(const char* activation_data, const char* activation_password,
                        const char* initial_password, const char* key_text,
                        uint8_t sv[VTKC_VECTOR_SIZE], uint8_t dv[VTKC_VECTOR_SIZE]);

/* Splits activation data: the SV with its secret deciphered (in clear), the seven serial
 * characters, the code parts as they stand in the data (16 hexadecimal or 20 decimal
 * characters, still enciphered under the transport key; code2 empty for a one-part code)
 * and the transport key. Output pointers other than sv may be NULL when not wanted. */
int VTKC_ActivateEx(const char* activation_data, uint8_t sv[VTKC_VECTOR_SIZE],
                    const char* activation_password, char serial[VTKC_SERIAL_DIGITS + 1],
                    char code1[VTKC_CODE_PART_DIGITS + 1], char code2[VTKC_CODE_PART_DIGITS + 1],
                    uint8_t transport_key[VTKC_TRANSPORT_KEY_SIZE]);

/* ---- Token information and time base ------------------------------------------------- */

/* Serial number, the low 16 bits of the event counters in decimal (empty where an
 * application does not count) and the clock text (empty when no application uses time). */
int VTKC_GetTokenInfo(const uint8_t sv[VTKC_VECTOR_SIZE], const uint8_t dv[VTKC_VECTOR_SIZE],
                      char serial[VTKC_SERIAL_LENGTH + 1],
                      char counter1[VTKC_COUNTER_TEXT_CAPACITY],
                      char counter2[VTKC_COUNTER_TEXT_CAPACITY],
                      char clock[VTKC_CLOCK_TEXT_CAPACITY]);

/* A reading of the platform clock in UTC. month is 1-12 and year the full year, as a
 * calendar shows them. */
typedef struct VTKC_ClockReading {
    int year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
} VTKC_ClockReading;

/* The calendar breakdown of a time value (UTC). */
typedef struct VTKC_Calendar {
    int second;  /* 0-59 */
    int minute;  /* 0-59 */
    int hour;    /* 0-23 */
    int day;     /* day of month, 1-31 */
    int month;   /* 0-11 */
    int year;    /* years since 1900 */
    int weekday; /* 0-6, 0 = Sunday */
    int yearday; /* 0-365 */
} VTKC_Calendar;

/* The platform clock. NULL restores the system's UTC clock. */
typedef void (*VTKC_ClockFunction)(VTKC_ClockReading* now);
void VTKC_SetClock(VTKC_ClockFunction clock);

/* Current time in seconds since 1970-01-01 00:00:00 UTC, from the installed clock; -1 when
 * the clock reads a month outside 1-12 or a year before 1970. */
int32_t VTKC_CurrentTime(void);

/* Converts a clock reading to a time value with the rules of VTKC_CurrentTime. */
int32_t VTKC_TimeFromReading(const VTKC_ClockReading* reading);

/* Calendar breakdown of a time value (Gregorian rule of 4, 100 and 400 years). */
void VTKC_BreakDownTime(int32_t time, VTKC_Calendar* out);

/* Clock text, for example "Mon Oct 05 14:03:09 2009\n". Returns its length. */
int VTKC_FormatClock(const VTKC_Calendar* calendar, char out[VTKC_CLOCK_TEXT_CAPACITY]);

/* ---- Encodings shared with the store ------------------------------------------------- */

/* Decimal text to a number, read from the last character backwards: each digit adds
 * (code - 48) times the next power of ten, a '-' negates the sum so far; other characters
 * are not checked. Arithmetic wraps modulo 2^32. */
int32_t VTKC_DecimalTextToNumber(const char* text);

/* The fixed 256-entry byte permutation of the date-mode scramble. */
void VTKC_GetDatePermutation(uint8_t out[256]);

#ifdef __cplusplus
}
#endif
