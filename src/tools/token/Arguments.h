// The words of one velotrix-token call: the command, its --name value options, the flags and
// the positionals. Parsing never throws; a failure comes back as a message.
#pragma once

#include <QString>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velotrix::tokentool {

class Arguments {
public:
    // args: the words after the command name. valueOptions take the next word as their
    // value; flags take none. "--" ends the options. Unknown options, a missing value and an
    // option given twice fail with error set.
    static std::optional<Arguments> parse(const std::vector<std::string>& args,
                                          std::initializer_list<std::string_view> valueOptions,
                                          std::initializer_list<std::string_view> flags,
                                          QString& error);

    // The value as UTF-8 text, or nullopt when the option was not given.
    std::optional<QString> option(std::string_view name) const;
    bool flag(std::string_view name) const;
    const std::vector<QString>& positionals() const { return m_positionals; }

private:
    std::map<std::string, QString, std::less<>> m_options;
    std::vector<std::string> m_flags;
    std::vector<QString> m_positionals;
};

} // namespace velotrix::tokentool
