// Lets GoogleTest show the document's value types readably in failure messages.
#pragma once

#include "QStringPrinter.h"
#include "custom/CustomizationDocument.h"
#include "custom/LabelStyle.h"
#include "custom/UrlSpec.h"

#include <ostream>

namespace velotrix {

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// UrlSpec. The quotes make an empty part or a stray blank visible in a failure message.
inline void PrintTo(const UrlSpec& url, std::ostream* out) {
    *out << "{scheme \"" << url.scheme.toStdString() << "\", authority \""
         << url.authority.toStdString() << "\", port " << url.port << ", path \""
         << url.path.toStdString() << "\", phone \"" << url.phone.toStdString() << "\"}";
}

// Prints the minimum first, so {1, 16} reads in the same order as the initializers in the tests.
inline void PrintTo(const SignatureFieldLimits& limits, std::ostream* out) {
    *out << '{' << limits.minLength << ", " << limits.maxLength << '}';
}

// std::hex stays set on the stream, so std::dec has to follow the colour: without it a size of 20
// would be printed as 14.
inline void PrintTo(const LabelStyle& style, std::ostream* out) {
    *out << "{text \"" << style.text.toStdString() << "\", align \"" << style.align.toStdString()
         << "\", color 0x" << std::hex << style.color << std::dec << ", font \""
         << style.fontName.toStdString() << "\" " << style.size << (style.bold ? " bold" : "")
         << (style.italic ? " italic" : "") << (style.underline ? " underline" : "") << '}';
}

} // namespace velotrix
