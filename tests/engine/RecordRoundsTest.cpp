// Responses and signatures decipher only the token secret and give the caller back its own
// bytes for the rest. Differential check against the full round (both secrets deciphered,
// the computation, both re-enciphered and written back) over many random records, on the
// portable and on the accelerated primitives: codes, outputs and records must be identical.

#include "codec.h"
#include "crypto/cpu_features.h"
#include "fixed_clock.h"
#include "pipeline.h"
#include "vectors.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vtkc/vtkc.h>

namespace vtest {
namespace {

// Result of one run, with both records as they stand afterwards. The texts stay empty when nothing
// was computed, so the operation under test must leave its buffers empty in those cases as well.
struct Outcome {
    int code = 0;
    std::string response;
    std::string host;
    std::array<uint8_t, 56> sv{};
    std::array<uint8_t, 56> dv{};
};

// The full round as the operations once did it.
Outcome full_round(std::array<uint8_t, 56> sv, std::array<uint8_t, 56> dv, int application,
                   const vtkc::FieldSlots* fields, const char* keyText, int32_t now,
                   int32_t shift) {
    Outcome run;
    // A malformed key text ends the round before any deciphering, so the records come back exactly
    // as given.
    if (!vtkc::is_key_text(keyText)) {
        run.code = VTKC_ERR_KEY_TEXT;
        run.sv = sv;
        run.dv = dv;
        return run;
    }
    uint8_t key[16];
    vtkc::key_text_to_bytes(keyText, key);
    // The records are by-value parameters, so deciphering in place does not disturb the caller's
    // arrays.
    vtkc::decipher_secrets(sv.data(), dv.data(), key);
    vtkc::ResponseOutput out{};
    run.code = vtkc::compute_response(sv.data(), dv.data(), application, fields, now, shift, &out);
    // Enciphering runs whether or not the computation succeeded, and before the records are copied
    // out; otherwise a failed case would return deciphered secrets.
    vtkc::encipher_secrets(sv.data(), dv.data(), key);
    run.sv = sv;
    run.dv = dv;
    // The length check can replace a successful code with its own, yet the texts are still copied,
    // so a run may end with both an error and a response.
    if (run.code == VTKC_OK) {
        run.code = vtkc::check_output_lengths(sv.data(), application, out);
        run.response = out.response;
        run.host = out.host;
    }
    return run;
}

constexpr uint32_t kFlagChoices[] = {
    0x00006000, 0x0000E002, 0x02006000, 0x00806000, 0x04006000, 0x04008009, 0x00009200,
    0x0000F500, 0x00036000, 0x02436010, 0x04036000, 0x00830000, 0x0007A000, 0x00009A00,
};

class RecordRounds : public testing::TestWithParam<bool> {
protected:
    // The parameter true forces the portable primitives. TearDown resets the switch, so the choice
    // does not leak into later tests.
    void SetUp() override { vtkc::force_portable_primitives(GetParam()); }
    void TearDown() override { vtkc::force_portable_primitives(false); }
};

TEST_P(RecordRounds, GiveTheRecordsAndOutputsOfTheFullRound) {
    // The fixed seed makes a reported case number reproducible. Adding or removing a draw anywhere
    // in the loop changes all the data after it.
    std::mt19937_64 random(0x5EC2E7);
    const auto byte = [&] { return static_cast<uint8_t>(random()); };
    FixedClock clock({2011, 3, 14, 15, 9, 26});
    // The operations take no time argument but the full round does, so this must be the same
    // moment as the fixed clock.
    const int32_t now = FixedClock::secondsOf({2011, 3, 14, 15, 9, 26});
    int computed = 0;
    for (int i = 0; i < 4000; ++i) {
        std::array<uint8_t, 56> sv{};
        std::array<uint8_t, 56> dv{};
        for (auto& b : sv) {
            b = byte();
        }
        for (auto& b : dv) {
            b = byte();
        }
        // Mostly plausible parameters, so that the computation runs to the end.
        for (int block : {31, 40}) {
            // About three in four blocks are overwritten with table values; the others keep their
            // random bytes, so implausible parameters are compared too.
            if (random() % 4 != 0) {
                // The block at 31 gets its flags in bytes 31 to 34 and single values in 35 to 37.
                // The random low four bits are merged by OR: 0x0000E002 with 5 gives 0x0000E007.
                vtkc::write_be32(sv.data() + block,
                                 kFlagChoices[random() % std::size(kFlagChoices)] |
                                     static_cast<uint32_t>(random() % 16));
                sv[static_cast<size_t>(block) + 4] = static_cast<uint8_t>(random() % 2);
                sv[static_cast<size_t>(block) + 5] = static_cast<uint8_t>(random() % 0x48);
                sv[static_cast<size_t>(block) + 6] = static_cast<uint8_t>(random() % 4 == 0);
            }
        }
        sv[48] = static_cast<uint8_t>(random() % 10);
        sv[39] = static_cast<uint8_t>(random() % 3);
        sv[49] = static_cast<uint8_t>(random() % 3);
        dv[1] = static_cast<uint8_t>(random() % 3);
        vtkc::FieldSlots fields{};
        static constexpr char alphabet[] = "0123456789ABCDEFabcdefGZ ";
        for (auto& field : fields) {
            // Lengths run from 0 to 18, and the zeroed slot supplies the end of the text. A larger
            // bound must still fit the slot with its terminator.
            const size_t length = random() % 19;
            for (size_t c = 0; c < length; ++c) {
                field[c] = alphabet[random() % (sizeof alphabet - 1)];
            }
        }
        char keyText[33];
        uint8_t keyBytes[16];
        for (auto& b : keyBytes) {
            b = byte();
        }
        vtkc::key_bytes_to_text(keyBytes, keyText);
        // One key in fifty or so gets a character that is no hex digit, which exercises the early
        // return. The index stops at 31, so the terminator survives.
        if (random() % 50 == 0) {
            keyText[random() % 32] = 'g';
        }
        // The range is -3600 to 3599; the cast comes before the subtraction so that the result can
        // go negative.
        const auto shift = static_cast<int32_t>(random() % 7200) - 3600;
        const int application = 1 + static_cast<int>(random() % 2);

        const Outcome expected = full_round(
            sv, dv, application, application == 2 ? &fields : nullptr, keyText, now, shift);
        Outcome actual;
        actual.sv = sv;
        actual.dv = dv;
        // Zeroed so that a call that writes nothing reads back as an empty text, matching the
        // default Outcome.
        char response[VTKC_RESPONSE_CAPACITY] = {};
        char host[VTKC_HOST_CODE_CAPACITY] = {};
        actual.code = application == 1
                          ? VTKC_GenerateResponse(actual.sv.data(), actual.dv.data(), keyText,
                                                  shift, response, host)
                          : VTKC_GenerateSignature(actual.sv.data(), actual.dv.data(), fields,
                                                   keyText, shift, response, host);
        actual.response = response;
        actual.host = host;
        // The code is compared first, and a mismatch stops the test at that case.
        ASSERT_EQ(actual.code, expected.code) << "case " << i;
        ASSERT_EQ(actual.sv, expected.sv) << "case " << i;
        ASSERT_EQ(actual.dv, expected.dv) << "case " << i;
        ASSERT_EQ(actual.response, expected.response) << "case " << i;
        ASSERT_EQ(actual.host, expected.host) << "case " << i;
        // Counts the cases with a response; more than 1000 of the 4000 are required below.
        computed += expected.response.empty() ? 0 : 1;
    }
    // The records must mostly reach the cipher chain, or the comparison proves little.
    EXPECT_GT(computed, 1000) << computed;
}

INSTANTIATE_TEST_SUITE_P(Primitives, RecordRounds, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& path) {
                             return std::string(path.param ? "Portable" : "Fastest");
                         });

} // namespace
} // namespace vtest
