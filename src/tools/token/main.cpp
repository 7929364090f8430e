// velotrix-token: the token operations of the application on an application directory,
// without the screens. Reads the settings file and the customization document of the
// directory and works on the token store they name, exactly as the application does.
#include "Arguments.h"
#include "Commands.h"
#include "PasswordInput.h"
#include "TokenSession.h"
#include "ToolOutput.h"
#include "platform/AppDirectory.h"
#include "platform/InstalledDirectories.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace velotrix::tokentool;

// Written by hand and not built from the command table, so a new command or option has to be added
// here as well.
constexpr const char* USAGE = R"(usage: velotrix-token COMMAND [OPTIONS] [ARGUMENTS]

Works on the token of an application directory: its settings file Velotrix.ini names the
token store (defaultKey=), its xml/VELOTRIX.xml gives the texts and the offline static
vector. Results are name=value lines on standard output: result= is the operation's code;
on success the outputs follow, on failure message= is the text the application shows.
Exit code 0 when the operation ran, 2 for a usage error or input the application would
refuse, 1 when the token store is in use by another process or cannot be read, or when
otp, sign, info, verify or change-password is asked of a token that is not activated.

Passwords are never taken from the command line: they are read from the terminal with echo
off, or one per line from standard input with --password-stdin. A token without a user
password uses the built-in default password and asks for none.

  status                       the stored token and its settings (no password)
  activate-offline --serial S --code C1 [--code2 C2] [--user U]
                               offline activation with the customization's static vector;
                               asks for the new local password when the token type uses
                               one; --serial may be left out when the stored token already
                               carries a serial number. Output: result, serial
  otp                          one-time password. Output: result, code, host
  sign FIELD...                signature over one to eight data fields. Output: result,
                               code, host
  info                         token information. Output: result, serial, counter1,
                               counter2, clock
  verify                       checks the password. Output: result (1, 5 or 6 usable)
  change-password              reads the old, then the new password

Options of every command:
  --app-dir DIR                the application directory (default: for an installed
                               program the user's own, as velotrix uses it, otherwise
                               the directory of this program)
  --password-stdin             read passwords from standard input, one per line
  --help                       this text
)";

// One row of the command table: the name as typed, the options that take a value, and the function
// to call. options only refers to an array stored elsewhere. That array lives as long as the table
// because the rows are initialized in place at namespace scope; a list assigned later from a
// temporary would dangle.
struct CommandSpec {
    std::string_view name;
    std::initializer_list<std::string_view> options;
    int (*run)(CommandContext&);
};

// --app-dir is repeated in every row because Arguments::parse refuses an option that its command
// does not list. Flags are not listed here; main passes the same one for all commands.
const CommandSpec commands[] = {
    {"status", {"--app-dir"}, runStatus},
    {"activate-offline",
     {"--app-dir", "--serial", "--code", "--code2", "--user"},
     runActivateOffline},
    {"otp", {"--app-dir"}, runOtp},
    {"sign", {"--app-dir"}, runSign},
    {"info", {"--app-dir"}, runInfo},
    {"verify", {"--app-dir"}, runVerify},
    {"change-password", {"--app-dir"}, runChangePassword},
};

} // namespace

// Looks for --help first, then finds the command, parses its words, settles the application
// directory, opens the session and runs the command. Each step returns its own exit code on
// failure, so the token store is opened only for a well-formed call on an existing directory.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // Must come before the lines below: with no command, argv + 2 would lie past argv + argc and
    // the range for words would be invalid.
    if (argc < 2) {
        return usageError(QStringLiteral("no command given"));
    }
    const std::string_view name = argv[1];
    const std::vector<std::string> words(argv + 2, argv + argc);
    // Searches all the words, including the command's place, so --help wins over an unknown
    // command or bad options. It is found even after "--" or where an option's value would stand.
    for (const std::string_view word : std::vector<std::string_view>(argv + 1, argv + argc)) {
        if (word == "--help") {
            std::fputs(USAGE, stdout);
            return EXIT_RAN;
        }
    }
    for (const CommandSpec& command : commands) {
        if (command.name != name) {
            continue;
        }
        QString error;
        // The names were matched exactly, so abbreviations of a command are not accepted. From
        // here on every path returns, and the loop never goes on to another row.
        const std::optional<Arguments> arguments =
            Arguments::parse(words, command.options, {"--password-stdin"}, error);
        if (!arguments) {
            return usageError(error);
        }
        std::optional<QString> appDir = arguments->option("--app-dir");
        if (!appDir) {
            // The application's own default: an installed program's user directory.
            const velotrix::AppDirectoryChoice choice = velotrix::defaultAppDirectory();
            // Having no default directory counts as unavailable, because the user typed nothing
            // wrong.
            if (!choice.directory) {
                std::fprintf(stderr, "velotrix-token: %s\n", qPrintable(choice.error));
                return EXIT_UNAVAILABLE;
            }
            appDir = choice.directory->root();
        }
        // Applies to a typed directory and to the default alike, and stops a mistyped path before
        // any settings file is looked for in it.
        if (!QFileInfo(*appDir).isDir()) {
            return usageError(QStringLiteral("no application directory ") + *appDir);
        }
        int exitCode = EXIT_RAN;
        const std::unique_ptr<TokenSession> session = TokenSession::open(*appDir, exitCode);
        // open has already printed the reason, so only its exit code is passed on.
        if (!session) {
            return exitCode;
        }
        PasswordInput passwords(arguments->flag("--password-stdin"));
        // The context holds references only. The session, the arguments and the password reader
        // are locals of this block and so outlive the call to run.
        CommandContext context{*session, *arguments, passwords};
        return command.run(context);
    }
    // Reached only when no row has the typed name.
    return usageError(QStringLiteral("unknown command ") + QString::fromUtf8(name));
}
