#include "custom/TextValues.h"

#include <algorithm>
#include <limits>
#include <string>

namespace velotrix {

int32_t decimalValue(std::string_view text) {
    std::size_t position = 0;
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        negative = text[position] == '-';
        ++position;
    }
    // Accumulated as a magnitude, so the most negative value is reachable.
    constexpr int64_t maxMagnitude = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t magnitude = 0;
    for (; position < text.size() && text[position] >= '0' && text[position] <= '9'; ++position) {
        magnitude = magnitude * 10 + (text[position] - '0');
        if (magnitude > maxMagnitude) {
            magnitude = maxMagnitude;
        }
    }
    if (negative) {
        return static_cast<int32_t>(-magnitude);
    }
    return static_cast<int32_t>(std::min<int64_t>(magnitude, std::numeric_limits<int32_t>::max()));
}

bool booleanValue(std::string_view text) {
    return text == "yes" || text == "Yes" || text == "true" || text == "True";
}

QString latin1PrefixOfUtf8(std::string_view utf8) {
    std::string latin1;
    latin1.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            latin1.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        // U+0080 ... U+00FF are exactly the two-byte sequences led by 0xC2 or 0xC3; every other
        // lead byte either encodes a character beyond ISO-8859-1 or is not valid UTF-8.
        if ((lead == 0xC2 || lead == 0xC3) && i + 1 < utf8.size()) {
            const auto trail = static_cast<unsigned char>(utf8[i + 1]);
            if ((trail & 0xC0) == 0x80) {
                latin1.push_back(static_cast<char>(((lead & 0x1F) << 6) | (trail & 0x3F)));
                i += 2;
                continue;
            }
        }
        break;
    }
    return QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size()));
}

} // namespace velotrix
