// vtkc: runs one token engine operation on records given as hexadecimal text.
#include "commands.h"
#include "usage.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int EXIT_RAN = 0;
constexpr int EXIT_USAGE = 2;

// Writes by length, since a string_view need not end in a zero byte.
void print(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

// One line naming the problem, then the usage summary, all on standard error.
int reportUsageError(std::string_view context, std::string_view message) {
    print(stderr, "vtkc: ");
    if (!context.empty()) {
        print(stderr, context);
        print(stderr, ": ");
    }
    print(stderr, message);
    print(stderr, "\n");
    print(stderr, vtkc::cli::usageText());
    return EXIT_USAGE;
}

} // namespace

int main(int argc, char** argv) {
    using namespace vtkc::cli;
    // Skips the program name. With argc 0 there is none to skip, and both iterators are argv,
    // which gives an empty list.
    const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (words.empty()) {
        return reportUsageError("", "no command given");
    }
    // Help is recognised only as the first word; "check-sv --help" reaches parseInvocation and is
    // refused as an unknown option.
    if (words[0] == "--help" || words[0] == "-h") {
        print(stdout, usageText());
        return EXIT_RAN;
    }
    const Command* command = findCommand(words[0]);
    if (command == nullptr) {
        return reportUsageError("", "unknown command '" + words[0] + "'");
    }
    // The span views words without its first entry, the command name, so words must outlive the
    // parse.
    const auto parsed = parseInvocation(std::span(words).subspan(1), command->shape);
    if (const auto* error = std::get_if<UsageError>(&parsed)) {
        return reportUsageError(words[0], error->message);
    }
    const CommandResult result = command->run(std::get<Invocation>(parsed));
    if (const auto* error = std::get_if<UsageError>(&result)) {
        return reportUsageError(words[0], error->message);
    }
    // Output is printed only once the command has finished, so a usage error leaves standard
    // output empty. A failing engine code still exits with 0 and shows only in the text.
    print(stdout, std::get<Output>(result).text());
    return EXIT_RAN;
}
