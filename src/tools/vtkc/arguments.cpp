/*
 * Converts one word to a nullable C string or to a whole number.
 */
#include "arguments.h"

#include <charconv>

namespace vtkc::cli {

const char* textOrAbsent(const std::string& word) {
    return word == ABSENT_WORD ? nullptr : word.c_str();
}

std::optional<int32_t> parseInt32(std::string_view word) {
    int32_t value = 0;
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, value);
    // Comparing stop with end rejects trailing characters as in "12x"; 2147483648 fails through
    // error as out of range.
    if (word.empty() || error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace vtkc::cli
