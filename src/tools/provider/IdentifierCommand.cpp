/*
 * Prints the identifier candidate for one host, after turning bad arguments into usage errors.
 */
#include "Commands.h"
#include "Output.h"
#include "commandline/CommandLine.h"
#include "custom/Identifier.h"

namespace velotrix::tools {

namespace {

constexpr int CANDIDATE_COUNT = 20; // the identifier check tries candidates 1 to 20

} // namespace

int runIdentifier(const std::vector<std::string>& args) {
    std::string error;
    std::optional<CommandLine> line = CommandLine::parse(args, {"index"}, error);
    if (!line) {
        return usageError(error);
    }
    if (line->positionals().size() != 1 || line->positionals()[0].empty()) {
        return usageError("identifier needs one HOST");
    }
    // Used when --index is absent, so the first candidate is printed.
    int index = 1;
    if (std::optional<std::string> text = line->option("index")) {
        std::optional<int> value = parseInt(*text);
        // Tests for a missing number before dereferencing it. 1 and 20 pass; 0 and 21 are refused.
        if (!value || *value < 1 || *value > CANDIDATE_COUNT) {
            return usageError("--index must be 1 to 20");
        }
        index = *value;
    }
    printValue("identifier", identifierCandidate(index, line->positionals()[0]));
    return EXIT_RAN;
}

} // namespace velotrix::tools
