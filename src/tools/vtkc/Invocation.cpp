/*
 * Turns the words after a command name into positional arguments and an option map, checked
 * against the command's shape. The first problem found ends the parse and is returned as a
 * UsageError, so a command that does get an Invocation can index its required arguments without
 * testing the count.
 */
#include "Invocation.h"

#include <algorithm>

namespace vtkc::cli {

const std::string* Invocation::option(std::string_view name) const {
    // The map's std::less<> lets find take the string_view without building a string. The pointer
    // returned leads into the map and is valid only while the Invocation keeps that entry.
    const auto found = options.find(name);
    return found == options.end() ? nullptr : &found->second;
}

namespace {

bool isOptionName(const std::string& word) {
    // The length test keeps a bare "--" from counting as an option, while "-" and "-5" fail the
    // prefix test and stay positional.
    return word.size() > 2 && word.starts_with("--");
}

std::string argumentCountText(const CommandShape& shape) {
    if (shape.minArguments == shape.maxArguments) {
        return std::to_string(shape.minArguments);
    }
    return std::to_string(shape.minArguments) + " to " + std::to_string(shape.maxArguments);
}

} // namespace

std::variant<Invocation, UsageError> parseInvocation(std::span<const std::string> words,
                                                     const CommandShape& shape) {
    Invocation invocation;
    bool optionsEnded = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
            continue;
        }
        // Once "--" has been seen, even a word such as "--now" lands among the arguments.
        if (optionsEnded || !isOptionName(word)) {
            invocation.arguments.push_back(word);
            continue;
        }
        if (std::find(shape.options.begin(), shape.options.end(), word) == shape.options.end()) {
            return UsageError{"unknown option " + word};
        }
        if (invocation.options.contains(word)) {
            return UsageError{"option " + word + " given twice"};
        }
        if (i + 1 == words.size()) {
            return UsageError{"option " + word + " needs a value"};
        }
        // The increment consumes the value here, whatever it looks like: in "--dv --" the second
        // word becomes the value and does not end the options.
        invocation.options.emplace(word, words[++i]);
    }
    const size_t count = invocation.arguments.size();
    if (count < shape.minArguments || count > shape.maxArguments) {
        return UsageError{"expected " + argumentCountText(shape) + " arguments, got " +
                          std::to_string(count)};
    }
    return invocation;
}

} // namespace vtkc::cli
