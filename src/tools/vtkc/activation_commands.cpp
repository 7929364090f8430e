// activate-offline, activate-online and activate-ex.
#include "arguments.h"
#include "commands.h"

namespace vtkc::cli {

namespace {

// The starting DV of an activation: the --dv record, or 56 zero bytes.
Record startingDv(const Invocation& invocation) {
    // A missing option and an empty value differ: only the first yields nullptr here, though both
    // end in a record of zero bytes, since readRecord zeroes what it does not read.
    const std::string* text = invocation.option(DV_OPTION);
    return text == nullptr ? Record{} : readRecord(*text);
}

// Both records are printed whatever the result code, so the output also shows what they hold after
// a failed activation.
Output activationOutput(int result, const Record& sv, const Record& dv) {
    Output output;
    output.addResult(result);
    output.addRecord("sv", sv);
    output.addRecord("dv", dv);
    return output;
}

} // namespace

// The command's shape demands exactly six arguments, which is what makes the indexes 0 to 5 valid.
// sv starts zeroed and dv starts from the --dv record; both are handed over as writable buffers
// and printed as the call leaves them.
CommandResult runActivateOffline(const Invocation& invocation) {
    const auto& arguments = invocation.arguments;
    Record sv{};
    Record dv = startingDv(invocation);
    const int result = VTKC_ActivateOffline(textOrAbsent(arguments[0]), textOrAbsent(arguments[1]),
                                            textOrAbsent(arguments[2]), textOrAbsent(arguments[3]),
                                            textOrAbsent(arguments[4]), textOrAbsent(arguments[5]),
                                            sv.data(), dv.data());
    return activationOutput(result, sv, dv);
}

CommandResult runActivateOnline(const Invocation& invocation) {
    const auto& arguments = invocation.arguments;
    Record sv{};
    Record dv = startingDv(invocation);
    const int result = VTKC_ActivateOnline(textOrAbsent(arguments[0]), textOrAbsent(arguments[1]),
                                           textOrAbsent(arguments[2]), textOrAbsent(arguments[3]),
                                           sv.data(), dv.data());
    return activationOutput(result, sv, dv);
}

CommandResult runActivateEx(const Invocation& invocation) {
    const auto& arguments = invocation.arguments;
    Record sv{};
    // The extra zeroed byte in each text buffer keeps it terminated when the digits fill the rest,
    // as add reads it up to the first zero.
    char serial[VTKC_SERIAL_DIGITS + 1] = {};
    char code1[VTKC_CODE_PART_DIGITS + 1] = {};
    char code2[VTKC_CODE_PART_DIGITS + 1] = {};
    std::array<uint8_t, VTKC_TRANSPORT_KEY_SIZE> transportKey{};
    const int result =
        VTKC_ActivateEx(textOrAbsent(arguments[0]), sv.data(), textOrAbsent(arguments[1]), serial,
                        code1, code2, transportKey.data());
    Output output;
    output.addResult(result);
    // On any other result only the result line is printed. This is still an Output and not a
    // UsageError, so the process exits with status 0.
    if (result == VTKC_OK) {
        output.addRecord("sv", sv);
        output.add("serial", serial);
        output.add("code1", code1);
        output.add("code2", code2);
        output.add("transport", hexText(transportKey));
    }
    return output;
}

} // namespace vtkc::cli
