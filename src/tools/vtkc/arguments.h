// Conversions of single command-line words into engine arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vtkc::cli {

// The word that stands for an absent text argument (a null pointer for the engine).
inline constexpr std::string_view ABSENT_WORD = "-";

// The text for the engine: nullptr for "-", otherwise the word itself ("" stays an empty
// text). The pointer lives as long as word.
const char* textOrAbsent(const std::string& word);

// A signed 32-bit decimal integer: an optional '-' and digits, nothing else.
std::optional<int32_t> parseInt32(std::string_view word);

} // namespace vtkc::cli
