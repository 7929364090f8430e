// The value conversions of a customization document: decimal integers, booleans and element
// text decoded from UTF-8 into ISO-8859-1.
#pragma once

#include <QString>
#include <cstdint>
#include <string_view>

namespace velotrix {

// An optional sign, then decimal digits up to the first other character; 0 when there are no
// digits. Nothing is skipped before the sign. Values beyond the signed 32-bit range saturate
// at its limits.
int32_t decimalValue(std::string_view text);

// True exactly for "yes", "Yes", "true" and "True"; every other value is false.
bool booleanValue(std::string_view text);

// The longest prefix of utf8 that decodes to ISO-8859-1 characters. Decoding stops before the
// first character outside ISO-8859-1 and before the first byte that does not start a valid,
// shortest-form UTF-8 sequence (a sequence cut off by the end of the text included), so
// invalid input is cut there too. Never reads outside utf8.
QString latin1PrefixOfUtf8(std::string_view utf8);

} // namespace velotrix
