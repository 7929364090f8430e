/*
 * Splits a version text at its first two dots, turns the three parts into small integers and
 * compares them with maxDtdVersion. One part that cannot be converted makes the whole text count
 * as unsupported.
 */
#include "custom/DtdVersion.h"

namespace velotrix {

namespace {

// Keeps the sum in versionPart far from int overflow. A minus sign uses up one of the four
// characters, so parts range from -999 to 9999.
constexpr std::size_t maxPartLength = 4;

std::optional<int> versionPart(std::string_view part) {
    if (part.empty() || part.size() > maxPartLength) {
        return std::nullopt;
    }
    const bool negative = part.front() == '-';
    const std::string_view digits = negative ? part.substr(1) : part;
    if (digits.empty()) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

} // namespace

std::optional<DtdVersion> parseDtdVersion(std::string_view text) {
    const std::size_t firstDot = text.find('.');
    if (firstDot == std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t secondDot = text.find('.', firstDot + 1);
    if (secondDot == std::string_view::npos) {
        return std::nullopt;
    }
    const auto major = versionPart(text.substr(0, firstDot));
    const auto minor = versionPart(text.substr(firstDot + 1, secondDot - firstDot - 1));
    const auto patch = versionPart(text.substr(secondDot + 1));
    if (!major || !minor || !patch) {
        return std::nullopt;
    }
    return DtdVersion{*major, *minor, *patch};
}

bool dtdVersionSupported(std::string_view text) {
    const auto version = parseDtdVersion(text);
    // The first differing part decides: "2.99.9999" is supported, "3.0.3" is not.
    return version && *version <= maxDtdVersion;
}

} // namespace velotrix
