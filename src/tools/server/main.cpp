// velotrix-server: the provider's validation server. Keeps the tokens of one token type in a
// database (SQLite or PostgreSQL), enrols them, checks their codes over HTTP, answers the
// token's activation and time exchanges, and records every operation in an audit log.
#include "Commands.h"
#include "Output.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* USAGE = R"(usage: velotrix-server COMMAND [ARGUMENTS] [OPTIONS]

URL is sqlite:PATH or postgresql://... (a libpq connection URI). Results are name=value
lines or CSV on standard output; errors are one line on standard error with exit code 1,
usage errors exit code 2.

  init --db URL --profile FILE --master-key FILE [--counter-window N] [--time-window N]
       [--failure-limit N] [--activation-days N]
      Creates or migrates the schema and records the token type of the profile (its
      static vector, or the demo token type; its answer keys and link templates) with the
      verification rules (10 counters, 2 time steps, 10 failures, 14 days). Creates the
      master key file (mode 0600, 64 hexadecimal digits) when it does not exist.

  enrol --db URL --master-key FILE --count N [--online] [--user-ids FILE]
      Mints N tokens and prints their activation letters as CSV:
        offline  token,serial,code1,code2
        online   token,identifier,activation_password
      --user-ids FILE: one user id a line, one per token.

  serve --db URL --master-key FILE [--listen 127.0.0.1:8480] [--threads N]
        [--https-cert FILE --https-key FILE] [--customization-dir DIR] [--demo-pages]
      Serves until SIGTERM or SIGINT, then finishes the requests in flight. Prints scheme,
      address, port and ready=yes once it accepts connections.
        POST /v1/verify      {"serial", "application", "code", "fields"} with
                             Authorization: Bearer KEY
        GET  /activate/ID    online activation data, handed out once
        GET  /time           the server's time
        GET  /profile/FILE   a file of --customization-dir
        GET  /healthz, /metrics
      --demo-pages adds the demo's start page / and its E-Banking and E-Signature pages.
      --threads N: connections served at once (64).

  token show SERIAL --db URL
  token disable|enable|unlock SERIAL --db URL
  token resync SERIAL CODE1 CODE2 --db URL --master-key FILE
      Shows or changes a token; resync re-anchors its counter and clock drift from two
      consecutive one-time passwords (1,000 counters, 24 hours either way).

  api-key add NAME --db URL       prints key= once; only its hash is stored
  api-key remove NAME --db URL

  audit --db URL [--serial S] [--since T]
      The audit log as CSV: time,serial,action,result,reason,client. T is
      2026-01-31T12:00:00Z, 2026-01-31 or seconds since 1970.

  --help                          this text
)";

} // namespace

// The first word picks the command, and the matching function gets the remaining words. Its return
// value becomes the exit code of the process, so a new command needs a branch here and an entry in
// USAGE.
int main(int argc, char** argv) {
    using namespace velotrix::tools;
    // Has to come before the lines below: with no command, argv[1] is null and argv + 2 would lie
    // beyond argv + argc.
    if (argc < 2) {
        return usageError("no command given");
    }
    std::string_view command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    // --help counts at any position and wins over the command, so "serve --help" prints the text
    // and starts nothing. The bare word help counts only in first place, since further on it may
    // be an ordinary argument, such as the NAME of an api-key.
    if (command == "--help" || command == "help" ||
        std::find(args.begin(), args.end(), "--help") != args.end()) {
        std::fputs(USAGE, stdout);
        return EXIT_DONE;
    }
    // An exception that leaves a command on this thread becomes one error line and exit code 1
    // instead of ending the process abruptly.
    try {
        if (command == "init") {
            return runInit(args);
        }
        if (command == "enrol") {
            return runEnrol(args);
        }
        // Once the server is up, this call does not return until SIGINT or SIGTERM arrives and the
        // requests in flight are done, or listening fails.
        if (command == "serve") {
            return runServe(args);
        }
        if (command == "token") {
            return runToken(args);
        }
        if (command == "api-key") {
            return runApiKey(args);
        }
        if (command == "audit") {
            return runAudit(args);
        }
    } catch (const std::exception& fault) {
        // Only the random source and the cipher throw: nothing can be made safely then.
        return failure(fault.what());
    }
    // Reached only when no name matched, because each branch and the handler return. Names are
    // compared exactly, so "Serve" ends here with exit code 2.
    return usageError("unknown command " + std::string(command));
}
