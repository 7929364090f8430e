// response and signature: the codes of applications 1 and 2.
#include "arguments.h"
#include "commands.h"
#include "fixed_clock.h"

#include <cstring>

namespace vtkc::cli {

namespace {

using Fields = char[VTKC_FIELD_COUNT][VTKC_FIELD_SIZE];

// Arguments 0 to 3 are SV, DV, KEY and SHIFT, so arguments[4] goes to fields[0] and is called F1
// in messages.
constexpr size_t FIRST_FIELD_ARGUMENT = 4;

std::variant<int32_t, UsageError> timeShift(const std::string& word) {
    const std::optional<int32_t> shift = parseInt32(word);
    if (!shift) {
        return UsageError{"SHIFT must be a signed 32-bit number of seconds, got '" + word + "'"};
    }
    return *shift;
}

// Copies each given field into its slot with its terminator; "-" leaves the slot empty.
std::optional<UsageError> copyFields(const std::vector<std::string>& arguments, Fields& fields) {
    // Zeroing everything first supplies the terminators, because the copy below moves only the
    // characters. fields is a reference to the array, so sizeof covers all the slots and not just
    // a pointer.
    std::memset(fields, 0, sizeof fields);
    // The index stays inside fields because the signature command's shape allows at most
    // VTKC_FIELD_COUNT arguments after the first four.
    for (size_t i = FIRST_FIELD_ARGUMENT; i < arguments.size(); ++i) {
        const std::string& field = arguments[i];
        // A field of exactly VTKC_FIELD_SIZE bytes is refused too, as it would leave no room for
        // the terminator.
        if (field.size() >= VTKC_FIELD_SIZE) {
            return UsageError{"data field F" + std::to_string(i - FIRST_FIELD_ARGUMENT + 1) +
                              " is longer than " + std::to_string(VTKC_FIELD_SIZE - 1) + " bytes"};
        }
        // A skipped field still uses up its position: with "- abc" F1 stays empty and F2 is "abc".
        if (field != ABSENT_WORD) {
            std::memcpy(fields[i - FIRST_FIELD_ARGUMENT], field.data(), field.size());
        }
    }
    return std::nullopt;
}

// The two codes appear only on success, while the records are printed on every result, because the
// engine receives them through writable pointers and the caller needs their state after the call.
Output codeOutput(int result, const char* response, const char* host, const Record& sv,
                  const Record& dv) {
    Output output;
    output.addResult(result);
    if (result == VTKC_OK) {
        output.add("response", response);
        output.add("host", host);
    }
    output.addRecord("sv", sv);
    output.addRecord("dv", dv);
    return output;
}

} // namespace

CommandResult runResponse(const Invocation& invocation) {
    const auto& arguments = invocation.arguments;
    Record sv = readRecord(arguments[0]);
    Record dv = readRecord(arguments[1]);
    const auto shift = timeShift(arguments[3]);
    if (const auto* error = std::get_if<UsageError>(&shift)) {
        return *error;
    }
    // The clock has to be set before the engine call below, and a bad --now value returns here
    // before the engine has touched the records.
    if (auto error = applyNowOption(invocation)) {
        return *error;
    }
    char response[VTKC_RESPONSE_CAPACITY] = {};
    char host[VTKC_HOST_CODE_CAPACITY] = {};
    const int result = VTKC_GenerateResponse(sv.data(), dv.data(), textOrAbsent(arguments[2]),
                                             std::get<int32_t>(shift), response, host);
    return codeOutput(result, response, host, sv, dv);
}

// Works like runResponse, with the data fields as an extra input. The shift, the fields and the
// clock are checked in that order, so the first bad one is the one reported and the engine runs
// only when all are good.
CommandResult runSignature(const Invocation& invocation) {
    const auto& arguments = invocation.arguments;
    Record sv = readRecord(arguments[0]);
    Record dv = readRecord(arguments[1]);
    const auto shift = timeShift(arguments[3]);
    if (const auto* error = std::get_if<UsageError>(&shift)) {
        return *error;
    }
    // Left uninitialised here; copyFields clears it before it reads any argument.
    Fields fields;
    if (auto error = copyFields(arguments, fields)) {
        return *error;
    }
    if (auto error = applyNowOption(invocation)) {
        return *error;
    }
    char response[VTKC_RESPONSE_CAPACITY] = {};
    char host[VTKC_HOST_CODE_CAPACITY] = {};
    const int result =
        VTKC_GenerateSignature(sv.data(), dv.data(), fields, textOrAbsent(arguments[2]),
                               std::get<int32_t>(shift), response, host);
    return codeOutput(result, response, host, sv, dv);
}

} // namespace vtkc::cli
