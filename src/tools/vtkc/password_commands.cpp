// verify-password, change-password and change-key: the local password and the key text.
#include "arguments.h"
#include "commands.h"

namespace vtkc::cli {

// sv is const here, so the sv line repeats the record as it was read from the command line, while
// dv is writable and shows its state after the check.
CommandResult runVerifyPassword(const Invocation& invocation) {
    const Record sv = readRecord(invocation.arguments[0]);
    Record dv = readRecord(invocation.arguments[1]);
    // Zeroed because the key line is printed whatever the result: if the engine writes nothing,
    // the line reads "key=" with an empty value.
    char keyText[VTKC_KEY_TEXT_LENGTH + 1] = {};
    const int result =
        VTKC_VerifyPassword(sv.data(), dv.data(), textOrAbsent(invocation.arguments[2]), keyText);

    Output output;
    output.addResult(result);
    output.add("key", keyText);
    output.addRecord("sv", sv);
    output.addRecord("dv", dv);
    return output;
}

// Both records are passed as writable and printed back on every result, so the caller can store
// the pair that belongs to the new password. An old password of "-" reaches the engine as a null
// pointer.
CommandResult runChangePassword(const Invocation& invocation) {
    Record sv = readRecord(invocation.arguments[0]);
    Record dv = readRecord(invocation.arguments[1]);
    const int result =
        VTKC_ChangePassword(sv.data(), dv.data(), textOrAbsent(invocation.arguments[2]),
                            textOrAbsent(invocation.arguments[3]));
    Output output;
    output.addResult(result);
    output.addRecord("sv", sv);
    output.addRecord("dv", dv);
    return output;
}

// Follows the same steps as runChangePassword, with the old and new key texts in place of the
// passwords.
CommandResult runChangeKey(const Invocation& invocation) {
    Record sv = readRecord(invocation.arguments[0]);
    Record dv = readRecord(invocation.arguments[1]);
    const int result = VTKC_ChangeKey(sv.data(), dv.data(), textOrAbsent(invocation.arguments[2]),
                                      textOrAbsent(invocation.arguments[3]));
    Output output;
    output.addResult(result);
    output.addRecord("sv", sv);
    output.addRecord("dv", dv);
    return output;
}

} // namespace vtkc::cli
