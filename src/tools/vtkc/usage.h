// The usage summary printed by --help and after every usage error.
#pragma once

#include <string_view>

namespace vtkc::cli {

std::string_view usageText();

} // namespace vtkc::cli
