/*
 * Formats result lines and usage errors; the precision in %.*s bounds each string_view, which need
 * not end in a null character, and numbers go through the text overload.
 */
#include "Output.h"

#include <cstdio>
#include <string>

namespace velotrix::tools {

void printValue(std::string_view name, std::string_view value) {
    std::printf("%.*s=%.*s\n", static_cast<int>(name.size()), name.data(),
                static_cast<int>(value.size()), value.data());
}

void printValue(std::string_view name, long long value) {
    printValue(name, std::to_string(value));
}

int usageError(std::string_view message) {
    std::fprintf(stderr, "velotrix-provider: %.*s (see velotrix-provider --help)\n",
                 static_cast<int>(message.size()), message.data());
    return EXIT_USAGE;
}

} // namespace velotrix::tools
