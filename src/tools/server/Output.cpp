/*
 * Prints results and errors in one fixed form, quotes CSV fields, and converts between UTC text
 * and seconds since 1970. The error helpers return the exit code that belongs to their message, so
 * a command can print and leave in one return statement. Nothing here keeps state between calls.
 */
#include "Output.h"

#include "commandline/CommandLine.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace velotrix::tools {

void printValue(std::string_view name, std::string_view value) {
    // A string_view need not end in a null character, so the length goes along as the precision,
    // which printf takes as an int.
    std::printf("%.*s=%.*s\n", static_cast<int>(name.size()), name.data(),
                static_cast<int>(value.size()), value.data());
}

int usageError(std::string_view message) {
    std::fprintf(stderr, "velotrix-server: %.*s (see velotrix-server --help)\n",
                 static_cast<int>(message.size()), message.data());
    return EXIT_USAGE;
}

int failure(std::string_view message) {
    std::fprintf(stderr, "velotrix-server: %.*s\n", static_cast<int>(message.size()),
                 message.data());
    return EXIT_FAILED;
}

std::string csvField(std::string_view value) {
    // Other values pass unchanged; a"b becomes "a""b".
    if (value.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(value);
    }
    std::string quoted = "\"";
    for (char c : value) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

std::string isoTime(int64_t seconds) {
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

std::optional<int64_t> parseTime(std::string_view text) {
    // Without a hyphen the text is a count of seconds and must fit 32 bits. A negative number
    // holds a hyphen, so it goes on to the date forms and is refused there.
    if (text.find('-') == std::string_view::npos) {
        std::optional<int32_t> seconds = parseInt32(text);
        return seconds ? std::optional<int64_t>(*seconds) : std::nullopt;
    }
    std::tm parts{};
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    char zone = 0;
    const std::string copy(text);
    int consumed = 0;
    // %n stores how many characters were read and does not add to the result of sscanf. Comparing
    // it with the length refuses leftovers: 2026-1-31x has 10 characters and three numbers, but
    // only 9 are consumed. A plain date leaves the time at zero, midnight.
    if (copy.size() == 10 &&
        std::sscanf(copy.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &consumed) == 3 &&
        consumed == 10) {
    } else if (copy.size() == 20 &&
               std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%n", &year, &month, &day, &hour,
                           &minute, &second, &zone, &consumed) == 7 &&
               zone == 'Z' && consumed == 20) {
    } else {
        return std::nullopt;
    }
    // Second 60 admits a leap second; timegm carries it over, so 12:00:60 equals 12:01:00.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    // tm counts years from 1900 and months from 0: January 2026 is 126 and 0.
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // timegm takes the fields as UTC; mktime would shift them by the machine's time zone.
    return static_cast<int64_t>(timegm(&parts));
}

int64_t unixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool takeFlag(std::vector<std::string>& words, std::string_view flag) {
    const size_t before = words.size();
    std::erase(words, std::string(flag));
    return words.size() != before;
}

} // namespace velotrix::tools
