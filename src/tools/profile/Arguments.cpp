/*
 * Sorts the words after a command name in one pass from left to right: allowed options go into a
 * map with the word that follows them, everything else is kept as a positional in its given order.
 * The first fault ends the pass with a message and no object, so a caller never sees a half-filled
 * one.
 */
#include "Arguments.h"

#include <algorithm>

namespace velotrix::profile {

std::optional<Arguments> Arguments::parse(const std::vector<std::string>& words,
                                          std::initializer_list<std::string_view> options,
                                          std::string& error) {
    Arguments arguments;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!word.starts_with("--")) {
            arguments.m_positionals.push_back(word);
            continue;
        }
        const std::string name = word.substr(2);
        if (std::find(options.begin(), options.end(), name) == options.end()) {
            error = "unknown option " + word;
            return std::nullopt;
        }
        if (i + 1 == words.size()) {
            error = "option " + word + " needs a value";
            return std::nullopt;
        }
        // The value is taken unseen, even if it starts with "--", and ++i keeps the loop from
        // reading it again. A repeated name makes emplace return false.
        if (!arguments.m_options.emplace(name, words[++i]).second) {
            error = "option " + word + " given twice";
            return std::nullopt;
        }
    }
    return arguments;
}

std::optional<std::string> Arguments::option(std::string_view name) const {
    auto found = m_options.find(name);
    if (found == m_options.end()) {
        return std::nullopt;
    }
    return found->second;
}

} // namespace velotrix::profile
