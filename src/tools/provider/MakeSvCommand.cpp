/*
 * Turns command line options into static vector parameters, builds the vector and prints the
 * outcome. The parameters start as the demo token's, and each option given overwrites its own
 * part, so a run without options builds the demo vector. Plain integers go through a table of
 * member pointers, while the two applications use a colon-separated text with its own parser. Text
 * that cannot be parsed ends as a usage error before anything is built; the builder's own result
 * code is printed as output instead.
 */
#include "Commands.h"
#include "Output.h"
#include "commandline/CommandLine.h"
#include "provider/DemoToken.h"
#include "provider/Hex.h"
#include "provider/StaticVectorBuilder.h"

namespace velotrix::tools {

namespace {

// Ties an option name to the parameter it sets. The member pointer lets one loop handle the whole
// table.
struct IntegerOption {
    const char* name;
    int provider::StaticVectorParams::*field;
};

// Each name here must also be in the list given to CommandLine::parse in runMakeSv. A new integer
// option therefore needs both places.
constexpr IntegerOption INTEGER_OPTIONS[] = {
    {"check-method", &provider::StaticVectorParams::checkMethod},
    {"min-password", &provider::StaticVectorParams::minPasswordLength},
    {"change-policy", &provider::StaticVectorParams::changePolicy},
    {"tries", &provider::StaticVectorParams::passwordTries},
    {"secondary-tries", &provider::StaticVectorParams::secondaryTries},
    {"display-seconds", &provider::StaticVectorParams::displaySeconds},
    {"error-action", &provider::StaticVectorParams::errorAction},
    {"activation-tries", &provider::StaticVectorParams::activationTries},
    {"fields", &provider::StaticVectorParams::dataFieldCount},
};

// Keeps empty parts, so "a::b" gives "a", "" and "b", and an empty text gives one empty part. This
// lets the caller detect a wrong number of fields by counting.
std::vector<std::string> splitColons(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t colon = text.find(':', start);
        // For the last part colon is npos, and the huge length that results is cut by substr to
        // the end of the text.
        parts.push_back(text.substr(start, colon - start));
        if (colon == std::string::npos) {
            return parts;
        }
        start = colon + 1;
    }
}

// Accepts exactly "0" or "1"; other text, including "01", gives nullopt rather than false.
std::optional<bool> parseBit(std::string_view text) {
    if (text == "0" || text == "1") {
        return text == "1";
    }
    return std::nullopt;
}

// "off", or FLAGSHEX:RESPLEN:HOSTLEN:CHECK:ENCODING:DOUBLE. The application's options byte
// is set by its own option and kept.
bool parseApplication(const std::string& text, provider::ApplicationParams& app) {
    if (text == "off") {
        // Only the enabled flag changes; the application's other parameters keep their earlier
        // values.
        app.enabled = false;
        return true;
    }
    std::vector<std::string> parts = splitColons(text);
    if (parts.size() != 6) {
        return false;
    }
    // Reads all six fields before storing any, so a bad one leaves app untouched. For example,
    // 1F:8:0:1:0:0 sets flags to 31, a response length of 8, a host length of 0, the check digit
    // on, encoding 0 and a single-length key.
    std::optional<uint32_t> flags = parseHex32(parts[0]);
    std::optional<int> responseLength = parseInt(parts[1]);
    std::optional<int> hostLength = parseInt(parts[2]);
    std::optional<bool> check = parseBit(parts[3]);
    std::optional<int> encoding = parseInt(parts[4]);
    std::optional<bool> doubleLength = parseBit(parts[5]);
    if (!flags || !responseLength || !hostLength || !check || !encoding || !doubleLength) {
        return false;
    }
    app.enabled = true;
    app.flags = *flags;
    app.responseLength = *responseLength;
    app.hostLength = *hostLength;
    app.checkDigit = *check;
    app.outputEncoding = *encoding;
    app.doubleLengthKey = *doubleLength;
    return true;
}

} // namespace

int runMakeSv(const std::vector<std::string>& args) {
    std::string error;
    std::optional<CommandLine> line = CommandLine::parse(
        args,
        {"prefix", "secret", "format", "check-method", "min-password", "change-policy", "tries",
         "secondary-tries", "display-seconds", "error-action", "activation-tries", "fields", "app1",
         "app2", "app1-options", "app2-options"},
        error);
    if (!line) {
        return usageError(error);
    }
    if (!line->positionals().empty()) {
        return usageError("make-sv takes no arguments besides its options");
    }

    provider::StaticVectorParams params = provider::demoTokenParams();
    if (auto prefix = line->option("prefix")) {
        params.serialPrefix = *prefix;
    }
    if (auto secretText = line->option("secret")) {
        std::optional<provider::Secret> secret = provider::fixedFromHex<16>(*secretText);
        if (!secret) {
            return usageError("--secret needs 32 hexadecimal digits");
        }
        params.staticSecret = *secret;
    }
    if (auto formatText = line->option("format")) {
        std::optional<uint32_t> format = parseHex32(*formatText);
        // Requires two characters as well as valid hexadecimal, so the value fits in one byte:
        // "D0" gives 208, while "D" is refused.
        if (!format || formatText->size() != 2) {
            return usageError("--format needs a format byte in hexadecimal: D0, D2, E0 or E2");
        }
        params.activationFormat = static_cast<int>(*format);
    }
    for (const IntegerOption& option : INTEGER_OPTIONS) {
        if (auto text = line->option(option.name)) {
            std::optional<int> value = parseInt(*text);
            if (!value) {
                return usageError(std::string("--") + option.name + " needs a decimal number");
            }
            // Writes through the member pointer, so --tries 5 sets passwordTries to 5. Ranges are
            // not checked in this loop.
            params.*option.field = *value;
        }
    }
    struct ApplicationOptions {
        const char* spec;
        const char* options;
        provider::ApplicationParams* app;
    };
    // The pointers refer to app1 and app2 inside params, so changes made through the copied loop
    // variable reach the parameters used for building.
    for (ApplicationOptions each : {ApplicationOptions{"app1", "app1-options", &params.app1},
                                    ApplicationOptions{"app2", "app2-options", &params.app2}}) {
        if (auto spec = line->option(each.spec)) {
            if (!parseApplication(*spec, *each.app)) {
                return usageError(std::string("--") + each.spec +
                                  " needs off or FLAGSHEX:RESPLEN:HOSTLEN:CHECK:ENCODING:DOUBLE");
            }
        }
        // Handled apart from the specification, so --app1-options takes effect even when --app1 is
        // absent or off.
        if (auto text = line->option(each.options)) {
            std::optional<int> value = parseInt(*text);
            if (!value) {
                return usageError(std::string("--") + each.options + " needs a decimal number");
            }
            each.app->options = *value;
        }
    }

    provider::BuiltStaticVector built = provider::buildStaticVector(params);
    printValue("result", built.code);
    // A nonzero code leaves the sv value empty but still prints its line, so readers of the output
    // find both names. The exit code stays EXIT_RAN, and the result line is what tells success
    // from failure.
    printValue("sv", built.code == 0 ? provider::toHex(built.sv) : std::string());
    return EXIT_RAN;
}

} // namespace velotrix::tools
