// check-sv, erase, info and date-table: the commands on records that need no key.
#include "commands.h"
#include "fixed_clock.h"

#include <array>
#include <string_view>

namespace vtkc::cli {

// The record is only read, so the result code is the whole output.
CommandResult runCheckSv(const Invocation& invocation) {
    const Record sv = readRecord(invocation.arguments[0]);
    Output output;
    output.addResult(VTKC_CheckStaticVector(sv.data()));
    return output;
}

// Prints no result line, unlike the commands that report an engine code: the erased record is the
// only output.
CommandResult runErase(const Invocation& invocation) {
    Record dv = readRecord(invocation.arguments[0]);
    VTKC_EraseDynamicVector(dv.data());
    Output output;
    output.addRecord("dv", dv);
    return output;
}

CommandResult runInfo(const Invocation& invocation) {
    const Record sv = readRecord(invocation.arguments[0]);
    const Record dv = readRecord(invocation.arguments[1]);
    // Must come before VTKC_GetTokenInfo, so that the engine works with the fixed time when --now
    // is given.
    if (auto error = applyNowOption(invocation)) {
        return *error;
    }
    char serial[VTKC_SERIAL_LENGTH + 1] = {};
    char counter1[VTKC_COUNTER_TEXT_CAPACITY] = {};
    char counter2[VTKC_COUNTER_TEXT_CAPACITY] = {};
    char clock[VTKC_CLOCK_TEXT_CAPACITY] = {};
    const int result = VTKC_GetTokenInfo(sv.data(), dv.data(), serial, counter1, counter2, clock);

    Output output;
    output.addResult(result);
    if (result == VTKC_OK) {
        std::string_view clockText{clock};
        // add ends each line itself, so a line feed left on the clock text would put an empty line
        // into the output.
        if (clockText.ends_with('\n')) {
            clockText.remove_suffix(1);
        }
        output.add("serial", serial);
        output.add("count1", counter1);
        output.add("count2", counter2);
        output.add("clock", clockText);
    }
    return output;
}

// Needs no input, and its shape allows none; the 256 table bytes are printed as 512 hexadecimal
// characters.
CommandResult runDateTable(const Invocation&) {
    std::array<uint8_t, 256> table{};
    VTKC_GetDatePermutation(table.data());
    Output output;
    output.add("table", hexText(table));
    return output;
}

} // namespace vtkc::cli
