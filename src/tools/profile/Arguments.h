// The words after a command name: positionals and "--name value" options. Parsing never
// throws; a failure comes back as a message.
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velotrix::profile {

class Arguments {
public:
    // Every option takes the next word as its value. A name not in options, an option
    // without a value or one given twice fails with error set.
    static std::optional<Arguments> parse(const std::vector<std::string>& words,
                                          std::initializer_list<std::string_view> options,
                                          std::string& error);

    const std::vector<std::string>& positionals() const { return m_positionals; }
    std::optional<std::string> option(std::string_view name) const;

private:
    std::vector<std::string> m_positionals;
    std::map<std::string, std::string, std::less<>> m_options;
};

} // namespace velotrix::profile
