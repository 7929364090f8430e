/*
 * Prints the identifier computed from one host name, using neither options nor files.
 */
#include "Commands.h"
#include "Output.h"
#include "commandline/CommandLine.h"
#include "custom/Identifier.h"

namespace velotrix::profile {

int runIdentifier(const std::vector<std::string>& args) {
    std::string error;
    std::optional<tools::CommandLine> arguments = tools::CommandLine::parse(args, {}, error);
    if (!arguments) {
        return usageError(error);
    }
    // An empty HOST is refused like a missing one; the size is tested first, so [0] is never read
    // from an empty list.
    if (arguments->positionals().size() != 1 || arguments->positionals()[0].empty()) {
        return usageError("identifier needs one HOST");
    }
    printValue("identifier", identifierCandidate(1, arguments->positionals()[0]));
    return EXIT_RAN;
}

} // namespace velotrix::profile
