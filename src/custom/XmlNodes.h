// Reading a customization document straight from libxml2's node tree: the lookup rules (exact,
// case-sensitive names) and the value kinds (element text, attribute text, integer, boolean,
// colour, URL element). Every reader leaves its target unchanged when the item is missing.
#pragma once

#include "custom/LabelStyle.h"
#include "custom/UrlSpec.h"

#include <QString>
#include <cstdint>
#include <libxml/tree.h>
#include <optional>
#include <string>

namespace velotrix::xml {

// The first child of parent that is an element named exactly name; nullptr when there is none
// or parent is nullptr.
xmlNode* firstChildElement(const xmlNode* parent, const char* name);

// The next sibling element after element that has the same name; nullptr at the end.
xmlNode* nextSameNameSibling(const xmlNode* element);

// The value of the attribute named exactly name, as its 8-bit bytes (libxml2 holds UTF-8; no
// decoding), or nothing when element is nullptr or has no such attribute. Only the value's own
// text is taken: entity references inside it are not substituted.
std::optional<std::string> attributeBytes(const xmlNode* element, const char* name);

// The content of element's first text child decoded into ISO-8859-1 (latin1PrefixOfUtf8), or
// nothing when element is nullptr or has no text child. CDATA sections and entity references
// are not text children.
std::optional<QString> elementText(const xmlNode* element);

void readElementText(const xmlNode* element, QString& target);
// Decimal integer from the element text.
void readElementInteger(const xmlNode* element, int32_t& target);
// Attribute bytes taken one byte per character (the values are ASCII).
void readAttributeText(const xmlNode* element, const char* name, QString& target);
void readAttributeInteger(const xmlNode* element, const char* name, int32_t& target);
void readAttributeBoolean(const xmlNode* element, const char* name, bool& target);

// The attributes red, green and blue of a colour element; taken only when all three exist.
// True when the colour was taken.
bool readColor(const xmlNode* element, Rgb& target);

// A URL element: attribute scheme; children URLAuthority, URLPort, URLPath and Phone.
void readUrl(const xmlNode* element, UrlSpec& target);

} // namespace velotrix::xml
