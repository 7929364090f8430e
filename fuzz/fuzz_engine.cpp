// Feeds random records, texts and field slots to every engine entry point. Buffers are heap
// copies of their exact size, so that any read or write past them is reported.
#include "codec.h"
#include "crypto/cpu_features.h"
#include "pipeline.h"
#include "vectors.h"
#include "vtkc/vtkc.h"

#include <cstdlib>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// The buffers come from malloc, so they must go back through free; the default deleter would use
// delete[].
struct Freer {
    void operator()(void* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<char[], Freer>;

// A NUL-terminated text of exactly its length, or nullptr now and then.
Buffer text(FuzzedDataProvider& data, size_t maxLength) {
    if (data.ConsumeIntegralInRange<int>(0, 15) == 0) {
        return nullptr;
    }
    // The random text may hold NUL bytes itself, so the engine may see a shorter text than the
    // buffer holds.
    const std::string value = data.ConsumeRandomLengthString(maxLength);
    Buffer out(static_cast<char*>(std::malloc(value.size() + 1)));
    // The string keeps a terminator behind its last character, so size() + 1 bytes can be read,
    // even for an empty value.
    std::memcpy(out.get(), value.data(), value.size() + 1);
    return out;
}

// The lengths the engine accepts are the interesting ones; bias towards them.
Buffer sized_text(FuzzedDataProvider& data, const std::vector<size_t>& lengths) {
    // Half of the calls take any text, including nullptr. Of the others, about half get a length
    // from the list and the rest one from 0 to 200; these are never null.
    if (data.ConsumeBool()) {
        return text(data, 200);
    }
    const size_t length = data.PickValueInArray({size_t{0}, size_t{1}}) == 0
                              ? lengths[data.ConsumeIntegralInRange<size_t>(0, lengths.size() - 1)]
                              : data.ConsumeIntegralInRange<size_t>(0, 200);
    Buffer out(static_cast<char*>(std::malloc(length + 1)));
    for (size_t i = 0; i < length; ++i) {
        static constexpr char alphabet[] = "0123456789ABCDEFabcdef.-Z ";
        // The array has 26 characters and a terminator, so sizeof is 27 and the highest index is
        // 25, the blank. The terminator is never picked, which keeps the text at its chosen
        // length.
        out[i] = alphabet[data.ConsumeIntegralInRange<size_t>(0, sizeof alphabet - 2)];
    }
    out[length] = '\0';
    return out;
}

struct Record {
    std::unique_ptr<uint8_t[]> bytes{new uint8_t[VTKC_VECTOR_SIZE]};
    uint8_t* get() { return bytes.get(); }
};

// ConsumeBytes returns fewer bytes once the input runs out, so the record is zeroed first and its
// tail stays defined.
Record record(FuzzedDataProvider& data, bool plausibleSv) {
    Record r;
    const std::vector<uint8_t> raw = data.ConsumeBytes<uint8_t>(VTKC_VECTOR_SIZE);
    std::memset(r.get(), 0, VTKC_VECTOR_SIZE);
    // An empty vector may give a null data pointer, which memcpy must not get even for zero bytes.
    if (!raw.empty()) {
        std::memcpy(r.get(), raw.data(), raw.size());
    }
    // Only these few bytes are overwritten; the rest stay as drawn. The other half of the records
    // keep their random start, so that refusals are exercised too.
    if (plausibleSv && data.ConsumeBool()) {
        // Often valid, so that the deeper stages are reached.
        r.get()[0] = 0x38;
        r.get()[1] = 3;
        r.get()[21] = 0x92;
        r.get()[22] = 0xD2;
        r.get()[23] = data.PickValueInArray({uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{15}});
        r.get()[24] = 0;
    }
    return r;
}

// Holds still for a whole input, so that an operation and the full round it is compared with read
// the same time.
int32_t fuzzedNow = 0;
// The calendar counts years from 1900 and months from 0, while the reading wants plain numbers:
// year 70 and month 0 become 1970 and 1.
void fuzzed_clock(VTKC_ClockReading* now) {
    VTKC_Calendar calendar{};
    VTKC_BreakDownTime(fuzzedNow, &calendar);
    *now = {calendar.year + 1900, calendar.month + 1, calendar.day,
            calendar.hour,        calendar.minute,    calendar.second};
}

// The full round a response once made (both secrets deciphered, computed, both re-enciphered
// and written back): the operation, which deciphers only the token secret, must give the same
// code, outputs and records.
void check_against_full_round(const uint8_t* svBefore, const uint8_t* dvBefore, int application,
                              const char (*fields)[VTKC_FIELD_SIZE], const char* keyText,
                              int32_t shift, int code, const uint8_t* svAfter,
                              const uint8_t* dvAfter, const char* response, const char* host) {
    // Without a usable key text there is no round to compare with; such inputs only look for
    // memory errors.
    if (keyText == nullptr || !vtkc::is_key_text(keyText)) {
        return;
    }
    // The round works on copies, so the records the engine wrote stay untouched for the
    // comparison.
    uint8_t s[VTKC_VECTOR_SIZE];
    uint8_t d[VTKC_VECTOR_SIZE];
    std::memcpy(s, svBefore, sizeof s);
    std::memcpy(d, dvBefore, sizeof d);
    uint8_t key[16];
    vtkc::key_text_to_bytes(keyText, key);
    vtkc::decipher_secrets(s, d, key);
    vtkc::FieldSlots slots{};
    if (fields != nullptr) {
        std::memcpy(slots, fields, sizeof slots);
    }
    // Starts zeroed, so both texts are empty until compute_response writes them.
    vtkc::ResponseOutput out{};
    int expected = vtkc::compute_response(s, d, application, fields != nullptr ? &slots : nullptr,
                                          VTKC_CurrentTime(), shift, &out);
    // Done whatever compute_response returned, because the records of a refused operation are
    // compared as well and must be in enciphered form.
    vtkc::encipher_secrets(s, d, key);
    // The lengths are judged only after a successful computation, so an earlier error code is
    // kept. The records are already written back by then, so a failure here does not undo their
    // changes.
    if (expected == VTKC_OK) {
        expected = vtkc::check_output_lengths(s, application, out);
    }
    // Also runs for error codes. The caller leaves response and host uninitialised, so with a
    // usable key the operation must put terminated texts in both, even when it refuses.
    if (code != expected || std::memcmp(s, svAfter, sizeof s) != 0 ||
        std::memcmp(d, dvAfter, sizeof d) != 0 || std::strcmp(out.response, response) != 0 ||
        std::strcmp(out.host, host) != 0) {
        __builtin_trap();
    }
}

} // namespace

// The order of the draws decides what each byte of an input means; moving or adding one gives
// saved inputs another meaning.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    fuzzedNow = data.ConsumeIntegral<int32_t>();
    VTKC_SetClock(fuzzed_clock);
    // Both paths of the accelerated primitives.
    vtkc::force_portable_primitives(data.ConsumeBool());
    const int32_t shift = data.ConsumeIntegral<int32_t>();
    Record sv = record(data, true);
    Record dv = record(data, false);
    char key[VTKC_KEY_TEXT_LENGTH + 1] = {};
    char response[VTKC_RESPONSE_CAPACITY];
    char host[VTKC_HOST_CODE_CAPACITY];

    // Twelve values are drawn: 0 to 10 have a case of their own and 11 falls to the default.
    switch (data.ConsumeIntegralInRange<int>(0, 11)) {
    case 0:
        VTKC_CheckStaticVector(sv.get());
        VTKC_EraseDynamicVector(dv.get());
        break;
    case 1: {
        Buffer t = text(data, 130);
        VTKC_VectorFromText(t.get(), sv.get());
        break;
    }
    case 2: {
        Buffer k = sized_text(data, {32});
        // Taken before the call, because the engine updates both records in place and the full
        // round must start from the same state.
        uint8_t svBefore[VTKC_VECTOR_SIZE];
        uint8_t dvBefore[VTKC_VECTOR_SIZE];
        std::memcpy(svBefore, sv.get(), sizeof svBefore);
        std::memcpy(dvBefore, dv.get(), sizeof dvBefore);
        const int code = VTKC_GenerateResponse(sv.get(), dv.get(), k.get(), shift, response, host);
        // A response is application 1 and has no data fields, hence the nullptr.
        check_against_full_round(svBefore, dvBefore, 1, nullptr, k.get(), shift, code, sv.get(),
                                 dv.get(), response, host);
        break;
    }
    case 3: {
        auto fields = std::make_unique<char[][VTKC_FIELD_SIZE]>(VTKC_FIELD_COUNT);
        const std::vector<uint8_t> raw =
            data.ConsumeBytes<uint8_t>(VTKC_FIELD_COUNT * VTKC_FIELD_SIZE);
        std::memset(fields.get(), 0, VTKC_FIELD_COUNT * VTKC_FIELD_SIZE);
        // The raw bytes may fill a slot to its last byte, so the engine also meets fields without
        // a terminator.
        if (!raw.empty()) {
            std::memcpy(fields.get(), raw.data(), raw.size());
        }
        Buffer k = sized_text(data, {32});
        uint8_t svBefore[VTKC_VECTOR_SIZE];
        uint8_t dvBefore[VTKC_VECTOR_SIZE];
        std::memcpy(svBefore, sv.get(), sizeof svBefore);
        std::memcpy(dvBefore, dv.get(), sizeof dvBefore);
        const int code = VTKC_GenerateSignature(sv.get(), dv.get(), fields.get(), k.get(), shift,
                                                response, host);
        // The slots are handed over after the call, so the comparison also relies on the engine
        // leaving them unchanged.
        check_against_full_round(svBefore, dvBefore, 2, fields.get(), k.get(), shift, code,
                                 sv.get(), dv.get(), response, host);
        break;
    }
    case 4: {
        Buffer password = text(data, 40);
        VTKC_VerifyPassword(sv.get(), dv.get(), password.get(), key);
        break;
    }
    case 5: {
        Buffer oldPassword = text(data, 40);
        Buffer newPassword = text(data, 40);
        VTKC_ChangePassword(sv.get(), dv.get(), oldPassword.get(), newPassword.get());
        break;
    }
    case 6: {
        // Length 0 is in the list so that an empty old key comes up often, not just by chance.
        Buffer oldKey = sized_text(data, {0, 32});
        Buffer newKey = sized_text(data, {32});
        VTKC_ChangeKey(sv.get(), dv.get(), oldKey.get(), newKey.get());
        break;
    }
    case 7: {
        Buffer svText = sized_text(data, {112, 111, 100});
        Buffer serial = sized_text(data, {7, 6, 8});
        Buffer code1 = sized_text(data, {16, 20});
        Buffer code2 = sized_text(data, {0, 16, 20});
        Buffer password = text(data, 40);
        // The key text is absent in at least half of the runs, so activation is tried both with
        // and without one.
        Buffer keyText = data.ConsumeBool() ? sized_text(data, {32}) : nullptr;
        VTKC_ActivateOffline(svText.get(), serial.get(), code1.get(), code2.get(), password.get(),
                             keyText.get(), sv.get(), dv.get());
        break;
    }
    case 8: {
        Buffer activationData = sized_text(data, {142, 146, 158, 166});
        Buffer activationPassword = text(data, 64);
        Buffer password = text(data, 40);
        Buffer keyText = data.ConsumeBool() ? sized_text(data, {32}) : nullptr;
        VTKC_ActivateOnline(activationData.get(), activationPassword.get(), password.get(),
                            keyText.get(), sv.get(), dv.get());
        break;
    }
    case 9: {
        Buffer activationData = sized_text(data, {142, 146, 158, 166});
        Buffer activationPassword = text(data, 64);
        // These outputs have the exact capacity given by the constants, with one byte more for the
        // terminator of each text.
        char serial[VTKC_SERIAL_DIGITS + 1];
        char code1[VTKC_CODE_PART_DIGITS + 1];
        char code2[VTKC_CODE_PART_DIGITS + 1];
        uint8_t transport[VTKC_TRANSPORT_KEY_SIZE];
        VTKC_ActivateEx(activationData.get(), sv.get(), activationPassword.get(), serial, code1,
                        code2, transport);
        break;
    }
    case 10: {
        char serial[VTKC_SERIAL_LENGTH + 1];
        char counter1[VTKC_COUNTER_TEXT_CAPACITY];
        char counter2[VTKC_COUNTER_TEXT_CAPACITY];
        char clock[VTKC_CLOCK_TEXT_CAPACITY];
        VTKC_GetTokenInfo(sv.get(), dv.get(), serial, counter1, counter2, clock);
        break;
    }
    default: {
        VTKC_Calendar calendar{};
        // Reuses shift as a time, so any 32-bit value, negative ones included, is broken down and
        // the result formatted.
        VTKC_BreakDownTime(shift, &calendar);
        char clock[VTKC_CLOCK_TEXT_CAPACITY];
        VTKC_FormatClock(&calendar, clock);
        // Up to 30 characters, far more than the ten digits of a 32-bit number, so overlong
        // numbers are tried as well as nullptr and text that is no number.
        Buffer number = text(data, 30);
        VTKC_DecimalTextToNumber(number.get());
        break;
    }
    }
    return 0;
}
