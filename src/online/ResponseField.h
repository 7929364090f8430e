// Reading one named value from a server's answer.
#pragma once

#include <QString>
#include <optional>

namespace velotrix {

// The answer is split into fields at ";". A field's key is its text before the first "=",
// its value the text after it; spaces, tabs and line ends around both are ignored. The first
// field whose key equals key exactly (case-sensitive) gives its value; a field without "="
// gives nothing, so a key mentioned inside another key or inside a value is never taken for
// the field itself. nullopt when no field matches; an empty key matches nothing.
std::optional<QString> readResponseField(const QString& body, const QString& key);

} // namespace velotrix
