// velotrix-provider: the provider's side of the token. Makes static vectors, mints offline
// activation codes and online activation data, verifies responses and signatures, makes
// customization identifiers. The provider's server is velotrix-server.
#include "Commands.h"
#include "Output.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A raw string, printed exactly as written, that ends at the first closing parenthesis followed by
// a double quote; the text must not contain that pair. The limits and defaults in it are typed by
// hand: the windows of 2 and 10 and the 8 data fields of verify repeat constants in
// VerifyCommand.cpp and have to be changed together with them.
constexpr const char* USAGE = R"(usage: velotrix-provider COMMAND [ARGUMENTS] [OPTIONS]

Results are name=value lines on standard output; "result" is 0 or the engine's (or the
provider's) code. Errors in the arguments go to standard error with exit code 2.

  make-sv [OPTIONS]
      Builds a static vector and validates it as activation does.
      Output: result, sv (112 hexadecimal digits, static secret in clear).
      Options and their defaults (the demo token):
        --prefix ABC            serial prefix, 3 letters or digits (VLX)
        --secret HEX32          static secret in clear (0123456789ABCDEFFEDCBA9876543210)
        --format D0|D2|E0|E2    activation format (D2: one 20-digit code); D0 one 16-digit
                                hexadecimal code, E0 / E2 two parts
        --check-method 0|1|2|15 password check: none, digit sum, MD5, no user password (2)
        --min-password N        minimum password length, 0 or 2-32 (4)
        --change-policy N       0 no password change offered, 1 or 2 offered (1)
        --tries N               wrong passwords before the error action, 0-9 (3)
        --secondary-tries N     0-9 or 15 (3)
        --display-seconds N     seconds a code stays on screen, 0-200 (30)
        --error-action N        0 erase, 1 mark and go on, 2 go on (0)
        --activation-tries N    wrong activation codes tolerated, 0-9 (3)
        --fields N              data fields of a signature, 0-8 (3)
        --app1 SPEC, --app2 SPEC
            off, or FLAGSHEX:RESPLEN:HOSTLEN:CHECK:ENCODING:DOUBLE: the algorithm flag word,
            response length 4-16, host code length 0-10, check character 0|1, output
            encoding 0 decimal | 1 hexadecimal | 2 decimal of halves, double-length key 0|1.
            app1 0200E002:6:0:0:0:1  6-digit one-time password, triple DES, event counter
                                     and time in 32-second steps
            app2 020300F0:8:0:0:0:1  8-digit signature, triple DES over the data fields
        --app1-options N, --app2-options N   presentation options byte (49 = 0x31:
                                the online item opens the page after the code)

  mint-offline SV SERIAL [--seed HEX32]
      Offline activation input for the seven-digit SERIAL of a token of type SV (secret in
      clear). Output: result, svtext, serial, code1, code2 (empty for a one-part code),
      secret (the token secret activation will derive).

  mint-online SV SERIAL ACTPASS [--seed HEX32]
      Online activation data unlocked by the activation password ACTPASS.
      Output: result, xfad, secret.

      --seed HEX32 fixes the 16 random bytes of a minting (bytes 0-7 the first half of the
      token secret, 8-15 the second half or the unused second code part); without it they
      come from the system's random source.

  verify SV SECRET APP RESPONSE [OPTIONS] [F1 .. F8]
      Checks a response of application APP (1 or 2; data fields F1..F8 only for 2) of the
      token with token secret SECRET, recomputing it with the engine's own pipeline.
      Output: result (0 match, 1 no match, or a negative code), step (time steps from now
      of the match), counter (event counter of the match, the value to store).
        --host H                also compare the host code
        --shift S               the token's time shift in seconds (0)
        --now T                 the current UTC time in seconds since 1970 (the system clock)
        --window N              try time steps -N..N around now (2)
        --counter C             the stored event counter (0)
        --counter-window M      try counters C+1..C+M (10)

  identifier HOST [--index N]
      The identifier (VELOTRIXID) that a customization profile served by HOST carries:
      candidate N (1-20, default 1) of the ones the application accepts for HOST, made with
      the provider constant this tool was built with. Output: identifier.

  --help                        this text
)";

void printUsage() {
    // fputs does no formatting and adds no line break; the text brings its own at the end. Help
    // that was asked for is a result, so it goes to standard output, unlike usage errors.
    std::fputs(USAGE, stdout);
}

} // namespace

// Chooses the command by its exact, case-sensitive name and returns that command's exit code as
// the program's. Help is handled first, so a command function never sees --help among its
// arguments.
int main(int argc, char** argv) {
    using namespace velotrix::tools;
    // Guards argv[1] and the start of the range argv + 2 below.
    if (argc < 2) {
        return usageError("no command given");
    }
    std::string_view command = argv[1];
    // Holds only what follows the command name; with argc 2 both ends of the range are equal and
    // the vector is empty.
    std::vector<std::string> args(argv + 2, argv + argc);
    // Searched before the command is looked at, so "verify --help" prints the help although verify
    // does not list such an option. It wins wherever it stands, even after an option that expects
    // a value or an unknown command name.
    for (const std::string& arg : args) {
        if (arg == "--help") {
            printUsage();
            return EXIT_RAN;
        }
    }
    // The command name is not in args, so a --help in first place has to be tested separately.
    if (command == "--help" || command == "help") {
        printUsage();
        return EXIT_RAN;
    }
    // A command returns EXIT_RAN once it has printed its result, even when the "result" line holds
    // a nonzero code; scripts have to read that line as well as the exit code.
    if (command == "make-sv") {
        return runMakeSv(args);
    }
    if (command == "mint-offline") {
        return runMintOffline(args);
    }
    if (command == "mint-online") {
        return runMintOnline(args);
    }
    if (command == "verify") {
        return runVerify(args);
    }
    if (command == "identifier") {
        return runIdentifier(args);
    }
    // Kept as a case of its own so that the old command name gets a pointer to its replacement and
    // not the general message for unknown commands. Its arguments are ignored, apart from --help,
    // which was handled above.
    if (command == "serve") {
        return usageError("serve is gone: the provider's server is velotrix-server serve");
    }
    // The copy into a std::string is needed to join the name to the literal. The temporary lives
    // until usageError has returned, so the view passed to it stays valid.
    return usageError("unknown command " + std::string(command));
}
