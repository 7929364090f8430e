// The arguments of one command: positionals and --name value options, and the number
// parsers the commands share. Parsing never throws; failures come back as a message.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velotrix::tools {

class CommandLine {
public:
    // args: the words after the command name. Every option takes the next word as its
    // value; names not in options, or an option without a value or given twice, fail
    // with error set.
    static std::optional<CommandLine> parse(const std::vector<std::string>& args,
                                            std::initializer_list<std::string_view> options,
                                            std::string& error);

    const std::vector<std::string>& positionals() const { return m_positionals; }
    std::optional<std::string> option(std::string_view name) const;

private:
    std::vector<std::string> m_positionals;
    std::map<std::string, std::string, std::less<>> m_options;
};

// Whole-text parsers: nullopt when the text is empty, has anything else, or overflows.
std::optional<int> parseInt(std::string_view text);
std::optional<int32_t> parseInt32(std::string_view text);
std::optional<uint32_t> parseUint32(std::string_view text);
// One to eight hexadecimal digits.
std::optional<uint32_t> parseHex32(std::string_view text);

} // namespace velotrix::tools
