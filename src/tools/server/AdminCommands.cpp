/*
 * Carries out the administrative commands: setting up a database, enrolling tokens, showing or
 * changing one token, managing API keys and listing the audit log. Each command parses its words
 * with CommandLine, reads the shared options through readCommon and checks the rest before it
 * opens the database, so a usage mistake leaves the database untouched. init comes first, because
 * the other commands open the database through openTokenDatabase, which needs the token type that
 * init records. Changes carry the caller's name from adminClient. Results come out as named values
 * or as CSV rows, and the return value is the process exit code.
 */
#include "Commands.h"
#include "Database.h"
#include "Output.h"
#include "ProfileReader.h"
#include "commandline/CommandLine.h"
#include "server/ApiKeys.h"
#include "server/Schema.h"
#include "server/TokenService.h"

#include <cstdio>
#include <fstream>
#include <sys/stat.h>

namespace velotrix::tools {

namespace {

// The usage message in runEnrol spells this limit out as text, so the two must change together.
constexpr int MAX_ENROL = 100000;

// --db and --master-key, both required unless the command says otherwise.
struct Common {
    std::string db;
    std::string masterKey;
};

// Returns EXIT_DONE when the command may go on, and otherwise the exit code to return at once.
// When needsKey is false, a missing --master-key leaves masterKey empty instead of ending the
// command.
int readCommon(const CommandLine& line, Common& common, bool needsKey) {
    std::optional<std::string> db = line.option("db");
    if (!db) {
        return usageError("--db URL is required");
    }
    common.db = *db;
    std::optional<std::string> key = line.option("master-key");
    if (needsKey && !key) {
        return usageError("--master-key FILE is required");
    }
    common.masterKey = key.value_or("");
    return EXIT_DONE;
}

// Reads a whole number from low to high, both included. An absent option gives the fallback
// without a range check. The flag bad is set but never cleared, so a caller can read several
// options with one flag and have every wrong one reported before it stops. With --time-window 101
// and the range 0 to 100, the message names the range, bad becomes true and the result is empty.
std::optional<int> boundedOption(const CommandLine& line, const char* name, int low, int high,
                                 int fallback, bool& bad) {
    std::optional<std::string> text = line.option(name);
    if (!text) {
        return fallback;
    }
    std::optional<int> value = parseInt(*text);
    if (!value || *value < low || *value > high) {
        bad = true;
        usageError(std::string("--") + name + " must be " + std::to_string(low) + " to " +
                   std::to_string(high));
        return std::nullopt;
    }
    return value;
}

// The switch has no default, so a compiler that checks enumerations can point out a result added
// later. Failed leaves the switch and shares the final return.
const char* adminResultText(server::AdminResult result) {
    switch (result) {
    case server::AdminResult::Done:
        return "done";
    case server::AdminResult::UnknownSerial:
        return "unknown-serial";
    case server::AdminResult::NoMatch:
        return "no-match";
    case server::AdminResult::Failed:
        break;
    }
    return "failed";
}

// Prints the token's own state, then three values for each application. The names count from 1
// while the vector counts from 0, so applications[0] appears as counter1, step1 and drift1.
void printState(const server::TokenRow& token) {
    printValue("serial", token.serial);
    printValue("user-id", token.userId);
    printValue("enrolled", isoTime(token.enrolled));
    printValue("disabled", token.disabled ? "yes" : "no");
    printValue("locked", token.locked ? "yes" : "no");
    printValue("failures", std::to_string(token.failures));
    for (size_t i = 0; i < token.applications.size(); ++i) {
        const server::ApplicationState& state = token.applications[i];
        const std::string n = std::to_string(i + 1);
        printValue("counter" + n, std::to_string(state.counter));
        // An application without a recorded step still gets its line, with an empty value, so the
        // set of names stays the same.
        printValue("step" + n, state.step ? std::to_string(*state.step) : std::string());
        printValue("drift" + n, std::to_string(state.drift));
    }
}

} // namespace

int runInit(const std::vector<std::string>& args) {
    std::string error;
    std::optional<CommandLine> line =
        CommandLine::parse(args,
                           {"db", "profile", "master-key", "counter-window", "time-window",
                            "failure-limit", "activation-days"},
                           error);
    if (!line) {
        return usageError(error);
    }
    if (!line->positionals().empty()) {
        return usageError("init takes no arguments besides its options");
    }
    Common common;
    if (int exit = readCommon(*line, common, true); exit != EXIT_DONE) {
        return exit;
    }
    std::optional<std::string> profile = line->option("profile");
    if (!profile) {
        return usageError("--profile FILE is required");
    }
    server::TokenType type;
    bool bad = false;
    // All four limits are read before bad is tested, so one run reports every limit that is out of
    // range. The optionals may be dereferenced only after that test.
    std::optional<int> counterWindow = boundedOption(*line, "counter-window", 1, 1000, 10, bad);
    std::optional<int> timeWindow = boundedOption(*line, "time-window", 0, 100, 2, bad);
    std::optional<int> failureLimit = boundedOption(*line, "failure-limit", 1, 1000, 10, bad);
    std::optional<int> days = boundedOption(*line, "activation-days", 1, 3650, 14, bad);
    if (bad) {
        return EXIT_USAGE;
    }
    type.counterWindow = *counterWindow;
    type.timeWindow = *timeWindow;
    type.failureLimit = *failureLimit;
    // Days become seconds: the fallback of 14 gives 14 * 86400 = 1209600. The cast comes first so
    // that the whole product is computed in 64 bits.
    type.activationLifetime = static_cast<int64_t>(*days) * 24 * 60 * 60;
    if (!readTokenProfile(*profile, type, error)) {
        return failure(error);
    }

    struct stat status {};
    bool keyCreated = false;
    // A key file that is already there is kept, so running init again with the same path does not
    // replace the key. The key is made before the database is opened; if a later step fails, the
    // file stays and the next run reports it as kept.
    if (stat(common.masterKey.c_str(), &status) != 0) {
        if (!server::MasterKey::create(common.masterKey, error)) {
            return failure(error);
        }
        keyCreated = true;
    }
    // The loaded key is dropped at once. Loading it here shows that the file can be read as a key
    // before the database is changed, and loadMasterKey has already printed the reason if it
    // cannot.
    if (!loadMasterKey(common.masterKey)) {
        return EXIT_FAILED;
    }

    // openTokenDatabase would not do here: it also loads the token type, which a new database does
    // not hold until the save below.
    std::unique_ptr<server::TokenDatabase> database =
        server::TokenDatabase::open(common.db, error, true);
    if (!database) {
        return failure(error);
    }
    // The schema has to be current before the token type is saved into it.
    if (!server::migrateSchema(database->connection(), error)) {
        return failure("cannot migrate the schema: " + error);
    }
    // The audit entry travels with the change it describes. Its serial is empty because the action
    // concerns no single token.
    if (database->saveTokenType(type, {unixNow(), "", "init", "done", "token type recorded",
                                       adminClient()}) != server::DbStatus::Ok) {
        return failure(database->error());
    }
    printValue("schema", std::to_string(server::latestSchemaVersion()));
    printValue("sv", type.svText);
    printValue("master-key", keyCreated ? "created" : "kept");
    return EXIT_DONE;
}

int runEnrol(const std::vector<std::string>& args) {
    std::string error;
    std::vector<std::string> words = args;
    // The flag is taken out of a copy of the words before parsing, because the list of options
    // given to parse does not include it.
    const bool online = takeFlag(words, "--online");
    std::optional<CommandLine> line =
        CommandLine::parse(words, {"db", "master-key", "count", "user-ids"}, error);
    if (!line) {
        return usageError(error);
    }
    if (!line->positionals().empty()) {
        return usageError("enrol takes no arguments besides its options");
    }
    Common common;
    if (int exit = readCommon(*line, common, true); exit != EXIT_DONE) {
        return exit;
    }
    std::optional<std::string> countText = line->option("count");
    // A missing --count and one that is not a number both end up as an empty count, so a single
    // test below covers them along with values out of range.
    std::optional<int> count = countText ? parseInt(*countText) : std::nullopt;
    if (!count || *count < 1 || *count > MAX_ENROL) {
        return usageError("--count N is required, 1 to 100000");
    }
    std::vector<std::string> userIds;
    if (std::optional<std::string> file = line->option("user-ids")) {
        std::ifstream in(*file);
        if (!in) {
            return failure("cannot read the user ids " + *file);
        }
        std::string id;
        // Takes one id a line, drops the carriage return of files with Windows line ends and skips
        // empty lines. The lines "alice\r", "\r" and "bob" give the two ids alice and bob.
        // Repeated ids are not filtered out here.
        while (std::getline(in, id)) {
            if (!id.empty() && id.back() == '\r') {
                id.pop_back();
            }
            if (!id.empty()) {
                userIds.push_back(id);
            }
        }
        // Checked only when a file was given; without one, userIds stays empty whatever the count.
        // Skipped lines do not count towards the total.
        if (static_cast<int>(userIds.size()) != *count) {
            return usageError("--user-ids must hold one user id a line, as many as --count");
        }
    }
    std::optional<server::MasterKey> key = loadMasterKey(common.masterKey);
    // The database is opened only once the key has loaded, so one test of opened covers both
    // failures. Whichever step failed has printed its own reason.
    std::optional<OpenedDatabase> opened = key ? openTokenDatabase(common.db) : std::nullopt;
    if (!opened) {
        return EXIT_FAILED;
    }
    server::TokenService service(*opened->database, *key, opened->type);
    std::vector<server::EnrolledToken> tokens;
    // The result is kept rather than acted on at once, because tokens may hold rows that have to
    // be printed even when enrolment stopped early.
    bool enrolled = service.enrol(*count, online, userIds, unixNow(), adminClient(), tokens, error);
    // The letters of every token stored so far, also when a later one failed.
    std::puts(online ? "token,identifier,activation_password" : "token,serial,code1,code2");
    for (const server::EnrolledToken& token : tokens) {
        if (online) {
            std::printf("%s,%s,%s\n", csvField(token.serialNumber).c_str(),
                        csvField(token.identifier).c_str(),
                        csvField(token.activationPassword).c_str());
        } else {
            std::printf("%s,%s,%s,%s\n", csvField(token.serialNumber).c_str(),
                        csvField(token.serialDigits).c_str(), csvField(token.code1).c_str(),
                        csvField(token.code2).c_str());
        }
    }
    // Pushes the rows out before failure reports the error, so the letters already made are
    // written first.
    std::fflush(stdout);
    return enrolled ? EXIT_DONE : failure(error);
}

int runToken(const std::vector<std::string>& args) {
    std::string error;
    std::optional<CommandLine> line = CommandLine::parse(args, {"db", "master-key"}, error);
    if (!line) {
        return usageError(error);
    }
    const std::vector<std::string>& words = line->positionals();
    if (words.empty()) {
        return usageError("token needs show, disable, enable, unlock or resync");
    }
    const std::string& action = words[0];
    // resync differs from the other actions in three ways: it takes two codes, it requires
    // --master-key and it loads the key.
    const bool resync = action == "resync";
    if (action != "show" && action != "disable" && action != "enable" && action != "unlock" &&
        !resync) {
        return usageError("unknown token command " + action);
    }
    // The action itself is counted: resync has four words (resync, SERIAL, CODE1, CODE2) and the
    // others have two. The accesses to words[1] to words[3] further down rely on this test.
    if (words.size() != (resync ? 4u : 2u)) {
        return usageError(resync ? "token resync needs SERIAL CODE1 CODE2"
                                 : "token " + action + " needs SERIAL");
    }
    Common common;
    if (int exit = readCommon(*line, common, resync); exit != EXIT_DONE) {
        return exit;
    }
    std::optional<server::MasterKey> key;
    // The assignment inside the condition loads the key for resync alone. For the other actions
    // the file is not read, even if --master-key was given.
    if (resync && !(key = loadMasterKey(common.masterKey))) {
        return EXIT_FAILED;
    }
    std::optional<OpenedDatabase> opened = openTokenDatabase(common.db);
    if (!opened) {
        return EXIT_FAILED;
    }
    const std::string& serial = words[1];
    // show only reads the row, so it returns before a TokenService is built. An unknown serial
    // gets its own message, apart from a database error.
    if (action == "show") {
        server::TokenRow token;
        server::DbStatus loaded = opened->database->loadToken(serial, token);
        if (loaded == server::DbStatus::NotFound) {
            return failure("no token " + serial);
        }
        if (loaded != server::DbStatus::Ok) {
            return failure(opened->database->error());
        }
        printState(token);
        return EXIT_DONE;
    }
    // Only resync opens a secret; the others need no key.
    const server::MasterKey noKey(std::array<uint8_t, server::MasterKey::SIZE>{});
    server::TokenService service(*opened->database, key ? *key : noKey, opened->type);
    const int64_t now = unixNow();
    // The action was checked against the known names and show has returned, so the last branch can
    // only be disable or enable. The comparison passed to setDisabled is true for disable and
    // false for enable.
    server::AdminResult result =
        resync               ? service.resync(serial, words[2], words[3], now, adminClient())
        : action == "unlock" ? service.unlock(serial, now, adminClient())
                             : service.setDisabled(serial, action == "disable", now, adminClient());
    printValue("result", adminResultText(result));
    // The state is loaded again so that the output shows the token after the change. The change is
    // already made by then, so a failed reload only leaves out the state and the command still
    // returns EXIT_DONE.
    if (result == server::AdminResult::Done) {
        server::TokenRow token;
        if (opened->database->loadToken(serial, token) == server::DbStatus::Ok) {
            printState(token);
        }
        return EXIT_DONE;
    }
    // Failed adds the service's error text. UnknownSerial and NoMatch are already told by the
    // result line, so they just end with EXIT_FAILED.
    if (result == server::AdminResult::Failed) {
        return failure(service.error());
    }
    return EXIT_FAILED;
}

int runApiKey(const std::vector<std::string>& args) {
    std::string error;
    std::optional<CommandLine> line = CommandLine::parse(args, {"db"}, error);
    if (!line) {
        return usageError(error);
    }
    const std::vector<std::string>& words = line->positionals();
    if (words.size() != 2 || (words[0] != "add" && words[0] != "remove")) {
        return usageError("api-key needs add NAME or remove NAME");
    }
    if (!server::isApiKeyName(words[1])) {
        return usageError("a key name is 1 to 64 letters, digits, '-', '_' or '.'");
    }
    Common common;
    if (int exit = readCommon(*line, common, false); exit != EXIT_DONE) {
        return exit;
    }
    std::optional<OpenedDatabase> opened = openTokenDatabase(common.db);
    if (!opened) {
        return EXIT_FAILED;
    }
    const std::string& name = words[1];
    const int64_t now = unixNow();
    if (words[0] == "add") {
        // The database receives only the hash of the new key, so the key line printed below is the
        // one place where this command shows the key itself.
        const std::string key = server::newApiKey();
        server::DbStatus added =
            opened->database->addApiKey(name, server::apiKeyHash(key), now,
                                        {now, "", "api-key-add", "done", name, adminClient()});
        // A name in use is refused rather than overwritten. Replacing a key therefore takes a
        // remove followed by an add.
        if (added == server::DbStatus::Conflict) {
            return failure("a key named " + name + " exists; remove it first");
        }
        if (added != server::DbStatus::Ok) {
            return failure(opened->database->error());
        }
        printValue("name", name);
        printValue("key", key);
        return EXIT_DONE;
    }
    server::DbStatus removed = opened->database->removeApiKey(
        name, {now, "", "api-key-remove", "done", name, adminClient()});
    // Removing a name that does not exist is an error, not a silent success, so a mistyped name is
    // noticed.
    if (removed == server::DbStatus::NotFound) {
        return failure("no key named " + name);
    }
    if (removed != server::DbStatus::Ok) {
        return failure(opened->database->error());
    }
    printValue("removed", name);
    return EXIT_DONE;
}

int runAudit(const std::vector<std::string>& args) {
    std::string error;
    std::optional<CommandLine> line = CommandLine::parse(args, {"db", "serial", "since"}, error);
    if (!line) {
        return usageError(error);
    }
    if (!line->positionals().empty()) {
        return usageError("audit takes no arguments besides its options");
    }
    Common common;
    if (int exit = readCommon(*line, common, false); exit != EXIT_DONE) {
        return exit;
    }
    std::optional<int64_t> since;
    // Without --since the limit stays empty and is passed on like that. Text that cannot be read
    // as a time ends the command instead of being taken as no limit.
    if (std::optional<std::string> text = line->option("since")) {
        since = parseTime(*text);
        if (!since) {
            return usageError(
                "--since needs 2026-01-31T12:00:00Z, 2026-01-31 or seconds since 1970");
        }
    }
    std::optional<OpenedDatabase> opened = openTokenDatabase(common.db);
    if (!opened) {
        return EXIT_FAILED;
    }
    std::vector<server::AuditEntry> entries;
    if (opened->database->auditEntries(line->option("serial"), since, entries) !=
        server::DbStatus::Ok) {
        return failure(opened->database->error());
    }
    // The header is printed even when no entry matches, so a reader of the CSV can rely on the
    // first line.
    std::puts("time,serial,action,result,reason,client");
    for (const server::AuditEntry& entry : entries) {
        std::printf("%s,%s,%s,%s,%s,%s\n", isoTime(entry.at).c_str(),
                    csvField(entry.serial).c_str(), csvField(entry.action).c_str(),
                    csvField(entry.result).c_str(), csvField(entry.reason).c_str(),
                    csvField(entry.client).c_str());
    }
    return EXIT_DONE;
}

} // namespace velotrix::tools
