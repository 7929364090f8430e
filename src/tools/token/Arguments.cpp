/*
 * Sorts the words that follow a command name into flags, value options and positionals in one pass
 * from left to right. parse fills a local object and returns it only when every word was accepted,
 * so a caller never gets a partly filled one. Names keep their leading dashes, so option and flag
 * must be asked with the same spelling, such as "--serial".
 */
#include "Arguments.h"

#include <algorithm>

namespace velotrix::tokentool {

namespace {

bool contains(std::initializer_list<std::string_view> names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

std::optional<Arguments> Arguments::parse(const std::vector<std::string>& args,
                                          std::initializer_list<std::string_view> valueOptions,
                                          std::initializer_list<std::string_view> flags,
                                          QString& error) {
    Arguments parsed;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // A lone "-", an empty word and a word with a single dash such as "-5" are positionals.
        // After "--" every word is, so "-- --code" gives the positional "--code".
        if (optionsEnded || word.size() < 2 || word.compare(0, 2, "--") != 0) {
            parsed.m_positionals.push_back(QString::fromStdString(word));
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        const QString name = QString::fromStdString(word);
        if (contains(flags, word)) {
            if (parsed.flag(word)) {
                error = name + QStringLiteral(" given twice");
                return std::nullopt;
            }
            parsed.m_flags.push_back(word);
            continue;
        }
        if (!contains(valueOptions, word)) {
            error = QStringLiteral("unknown option ") + name;
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = name + QStringLiteral(" needs a value");
            return std::nullopt;
        }
        if (parsed.m_options.count(word) != 0) {
            error = name + QStringLiteral(" given twice");
            return std::nullopt;
        }
        // The next word is taken whatever it looks like: "--code --user" stores "--user" as the
        // value of --code. The ++i also keeps that word from being parsed again.
        parsed.m_options.emplace(word, QString::fromStdString(args[++i]));
    }
    return parsed;
}

std::optional<QString> Arguments::option(std::string_view name) const {
    const auto found = m_options.find(name);
    if (found == m_options.end()) {
        return std::nullopt;
    }
    return found->second;
}

bool Arguments::flag(std::string_view name) const {
    return std::find(m_flags.begin(), m_flags.end(), name) != m_flags.end();
}

} // namespace velotrix::tokentool
