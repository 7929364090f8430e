// Whole engine operations on an active token: the target is at most 5 microseconds (median)
// for a response, a signature or a password check.
#include "vtkc/vtkc.h"

#include <benchmark/benchmark.h>
#include <cstring>

namespace {

constexpr uint32_t EVENT_AND_IV = 0x00006000; // EVENT_USED | IV_L_USED
// The flag words are combined with OR: EVENT_AND_IV | TIME is 0x0000E002.
constexpr uint32_t TIME = 0x00008002;         // LT_TI_USED, 32-second steps
constexpr uint32_t TDES = 0x02000000;
constexpr uint32_t AES = 0x00800000;
constexpr uint32_t OATH = 0x04000000;
constexpr uint32_t CHALLENGE = 0x00030000; // CHAL1_USED | CHAL2_USED, hexadecimal fields

// Most significant byte first, whatever the machine's own order: EVENT_AND_IV becomes 00 00 60 00.
// The block must have four bytes of room.
void put_flags(uint8_t* block, uint32_t flags) {
    block[0] = static_cast<uint8_t>(flags >> 24);
    block[1] = static_cast<uint8_t>(flags >> 16);
    block[2] = static_cast<uint8_t>(flags >> 8);
    block[3] = static_cast<uint8_t>(flags);
}

// Everything starts as zero, so any vector byte that make_token does not set is zero. The key has
// one extra character for the terminator.
struct Token {
    uint8_t sv[VTKC_VECTOR_SIZE] = {};
    uint8_t dv[VTKC_VECTOR_SIZE] = {};
    char key[VTKC_KEY_TEXT_LENGTH + 1] = {};
};

// An active token whose two applications use the given flags, protected by "1234". OATH
// tokens answer in six decimal digits, as standard HOTP does (output encoding byte 2).
Token make_token(uint32_t app1Flags, uint32_t app2Flags, bool doubleLength) {
    Token token;
    uint8_t* sv = token.sv;
    sv[0] = 0x38;
    sv[1] = 3;
    std::memcpy(sv + 2, "VTX", 3);
    for (int i = 0; i < 16; ++i) {
        // Gives 0x00, 0x11 and so on up to 0xFF; the last, 0x11 * 15 = 255, just fits a byte.
        sv[5 + i] = static_cast<uint8_t>(0x11 * i);
    }
    sv[21] = 0x92;
    sv[22] = 0xD2;
    sv[23] = 2; // MD5 check value
    sv[24] = 4;
    sv[26] = 3;
    put_flags(sv + 31, app1Flags);
    sv[35] = doubleLength ? 1 : 0;
    sv[36] = 0x06;
    sv[38] = 1;
    // Depends on the first application's flags only; OATH in the second application's flags would
    // not change this byte.
    sv[39] = (app1Flags & OATH) != 0 ? 2 : 0;
    put_flags(sv + 40, app2Flags);
    sv[44] = doubleLength ? 1 : 0;
    sv[45] = 0x08;
    sv[47] = 1;
    sv[48] = 8;
    uint8_t* dv = token.dv;
    dv[0] = 0x38;
    dv[1] = 1;
    std::memcpy(dv + 2, "1234567", 7);
    for (int i = 0; i < 16; ++i) {
        // The cast keeps the low eight bits once the product passes 255: for i = 15, 435 is 0x1B3,
        // XOR 0xA5 gives 0x116, stored as 0x16. Fixed values make each run start from the same
        // token.
        dv[10 + i] = static_cast<uint8_t>(0xA5 ^ (i * 29));
    }
    // The order matters: the password has to be set before it can be verified, and the
    // verification fills token.key, which the response and signature calls take as input.
    VTKC_ChangePassword(sv, dv, nullptr, "1234");
    VTKC_VerifyPassword(sv, dv, "1234", token.key);
    return token;
}

void bench_response(benchmark::State& state, uint32_t flags, bool doubleLength) {
    // Built once, outside the timed loop. Every iteration passes the same token, so a call starts
    // from whatever state the one before left in the vectors.
    Token token = make_token(flags, 0, doubleLength);
    char response[VTKC_RESPONSE_CAPACITY];
    char host[VTKC_HOST_CODE_CAPACITY];
    for (auto _ : state) {
        const int result = VTKC_GenerateResponse(token.sv, token.dv, token.key, 0, response, host);
        // Without these two the compiler could treat the results as unused and drop work that
        // leads only to them.
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(response);
    }
}

void GenerateResponse_DES(benchmark::State& state) {
    bench_response(state, EVENT_AND_IV, false);
}
void GenerateResponse_DES_DoubleLength(benchmark::State& state) {
    bench_response(state, EVENT_AND_IV | TIME, true);
}
void GenerateResponse_TDES(benchmark::State& state) {
    bench_response(state, EVENT_AND_IV | TDES, false);
}
void GenerateResponse_AES(benchmark::State& state) {
    bench_response(state, EVENT_AND_IV | AES, false);
}
void GenerateResponse_OATH(benchmark::State& state) {
    bench_response(state, EVENT_AND_IV | OATH, false);
}

void GenerateSignature_EightFields(benchmark::State& state) {
    // The second application's flags combine to 0x02030000, while the first keeps the plain event
    // setting used by GenerateResponse_DES.
    Token token = make_token(EVENT_AND_IV, CHALLENGE | TDES, false);
    char fields[VTKC_FIELD_COUNT][VTKC_FIELD_SIZE] = {};
    for (int i = 0; i < VTKC_FIELD_COUNT; ++i) {
        // Copies sixteen characters without a terminator; anything after them in a field is zero
        // from the initialiser.
        std::memcpy(fields[i], "0123456789ABCDEF", 16);
    }
    char response[VTKC_RESPONSE_CAPACITY];
    char host[VTKC_HOST_CODE_CAPACITY];
    for (auto _ : state) {
        const int result =
            VTKC_GenerateSignature(token.sv, token.dv, fields, token.key, 0, response, host);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(response);
    }
}

void VerifyPassword(benchmark::State& state) {
    Token token = make_token(EVENT_AND_IV, 0, false);
    // A separate buffer takes the output, so token.key keeps the value from make_token.
    char key[VTKC_KEY_TEXT_LENGTH + 1];
    for (auto _ : state) {
        const int result = VTKC_VerifyPassword(token.sv, token.dv, "1234", key);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(key);
    }
}

} // namespace

BENCHMARK(GenerateResponse_DES);
BENCHMARK(GenerateResponse_DES_DoubleLength);
BENCHMARK(GenerateResponse_TDES);
BENCHMARK(GenerateResponse_AES);
BENCHMARK(GenerateResponse_OATH);
BENCHMARK(GenerateSignature_EightFields);
BENCHMARK(VerifyPassword);

BENCHMARK_MAIN();
