/*
 * Splits a command's words into positionals and named values, and reads numbers from text.
 * CommandLine::parse goes through the words once, from left to right, and gives up at the first
 * error, so a caller gets either a complete CommandLine or a message. The number readers share
 * parseWhole and differ in type and base.
 */
#include "commandline/CommandLine.h"

#include <charconv>

namespace velotrix::tools {

namespace {

template <typename T>
std::optional<T> parseWhole(std::string_view text, int base) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    // from_chars stops at the first character it can't use, so "12x" leaves ptr before end and is
    // refused. It skips no spaces and takes no "+", and "-" only for signed types.
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<CommandLine> CommandLine::parse(const std::vector<std::string>& args,
                                              std::initializer_list<std::string_view> options,
                                              std::string& error) {
    CommandLine line;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word.rfind("--", 0) != 0) {
            line.m_positionals.push_back(word);
            continue;
        }
        std::string name = word.substr(2);
        bool known = false;
        for (std::string_view option : options) {
            known = known || option == name;
        }
        if (!known) {
            error = "unknown option " + word;
            return std::nullopt;
        }
        if (i + 1 == args.size()) {
            error = "option " + word + " needs a value";
            return std::nullopt;
        }
        // emplace keeps an existing entry and reports false, which reveals a repeated option. The
        // next word is taken as the value even when it starts with "--".
        if (!line.m_options.emplace(name, args[i + 1]).second) {
            error = "option " + word + " given twice";
            return std::nullopt;
        }
        ++i;
    }
    return line;
}

std::optional<std::string> CommandLine::option(std::string_view name) const {
    auto found = m_options.find(name);
    if (found == m_options.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<int> parseInt(std::string_view text) {
    return parseWhole<int>(text, 10);
}

std::optional<int32_t> parseInt32(std::string_view text) {
    return parseWhole<int32_t>(text, 10);
}

std::optional<uint32_t> parseUint32(std::string_view text) {
    return parseWhole<uint32_t>(text, 10);
}

std::optional<uint32_t> parseHex32(std::string_view text) {
    // Limits the digits, not just the value: "000000001" would fit in 32 bits but has nine digits.
    if (text.size() > 8) {
        return std::nullopt;
    }
    return parseWhole<uint32_t>(text, 16);
}

} // namespace velotrix::tools
