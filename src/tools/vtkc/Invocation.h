// One command line after the command name: positional arguments and named options.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vtkc::cli {

// A command line the program cannot run: reported on standard error, exit status 2.
struct UsageError {
    std::string message;
};

struct Invocation {
    std::vector<std::string> arguments;
    // Option name (with its leading "--") to its value.
    std::map<std::string, std::string, std::less<>> options;

    // The option's value, or nullptr when it was not given.
    const std::string* option(std::string_view name) const;
};

// What a command accepts; every option takes one value.
struct CommandShape {
    std::string_view command;
    size_t minArguments;
    size_t maxArguments;
    std::span<const std::string_view> options;
};

// Splits the words after the command name. A word starting with "--" names an option and the
// next word is its value; a lone "--" ends the options; every other word (also "-" and
// negative numbers) is positional.
std::variant<Invocation, UsageError> parseInvocation(std::span<const std::string> words,
                                                     const CommandShape& shape);

} // namespace vtkc::cli
