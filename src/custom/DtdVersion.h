// The dtdVersion of a downloaded customization document, compared with the newest document
// version this application reads.
#pragma once

#include <compare>
#include <optional>
#include <string_view>

namespace velotrix {

struct DtdVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;

    // Lexicographic: major, then minor, then patch.
    auto operator<=>(const DtdVersion&) const = default;
};

// The newest document version the application understands.
inline constexpr DtdVersion maxDtdVersion{3, 0, 2};

// "major.minor.patch": the text is split at its first and second "."; each part is one to
// four characters, decimal digits with at most one leading minus sign ("-1" and "0042" are
// parts, "", "-", "+1", "1a" and "12345" are not). Nothing for any other text, including a
// third "." (it would fall into the patch part).
std::optional<DtdVersion> parseDtdVersion(std::string_view text);

// True when the version is not higher than maxDtdVersion. A text that is not three short
// decimal numbers (see parseDtdVersion) counts as higher than supported: the document was made
// for a format this application does not know, so it is refused with the version message.
bool dtdVersionSupported(std::string_view text);

} // namespace velotrix
