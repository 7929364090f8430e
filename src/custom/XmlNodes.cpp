/*
 * Turns nodes of a parsed libxml2 tree into the program's strings, integers, booleans, colours and
 * URL records. Lookups walk the linked child, sibling and attribute lists; one extractor for
 * attributes and one for element text return an optional, and the typed readers convert what it
 * holds. Since an empty optional leaves the target as it was, a caller can fill in defaults first
 * and let the document override them. A lookup result can go straight into a reader, because a
 * null element counts as a missing item. Returned nodes still belong to the tree.
 */
#include "custom/XmlNodes.h"

#include "custom/TextValues.h"

#include <cstring>
#include <string_view>
#include <utility>

namespace velotrix::xml {

namespace {

// libxml2 keeps a declared namespace prefix apart from the name, so an element written x:Phone
// matches "Phone" as well.
bool hasName(const xmlNode* node, const char* name) {
    return node->name != nullptr &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// A null pointer becomes an empty view, because building a string_view from null is undefined.
std::string_view bytesOf(const xmlChar* text) {
    return text == nullptr ? std::string_view{}
                           : std::string_view(reinterpret_cast<const char*>(text));
}

} // namespace

xmlNode* firstChildElement(const xmlNode* parent, const char* name) {
    if (parent == nullptr) {
        return nullptr;
    }
    for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && hasName(child, name)) {
            return child;
        }
    }
    return nullptr;
}

xmlNode* nextSameNameSibling(const xmlNode* element) {
    if (element == nullptr || element->name == nullptr) {
        return nullptr;
    }
    const char* name = reinterpret_cast<const char*>(element->name);
    for (xmlNode* sibling = element->next; sibling != nullptr; sibling = sibling->next) {
        // Blank text and comments between elements are nodes in the same list, so they are stepped
        // over by type.
        if (sibling->type == XML_ELEMENT_NODE && hasName(sibling, name)) {
            return sibling;
        }
    }
    return nullptr;
}

std::optional<std::string> attributeBytes(const xmlNode* element, const char* name) {
    if (element == nullptr || element->type != XML_ELEMENT_NODE) {
        return std::nullopt;
    }
    for (const xmlAttr* attribute = element->properties; attribute != nullptr;
         attribute = attribute->next) {
        if (attribute->name == nullptr ||
            std::strcmp(reinterpret_cast<const char*>(attribute->name), name) != 0) {
            continue;
        }
        // With entities left unsubstituted, a value such as a&e;b is three nodes: text, reference,
        // text. The result is then "ab". An empty attribute gives an empty string, which still
        // counts as present and replaces the target.
        std::string value;
        for (const xmlNode* part = attribute->children; part != nullptr; part = part->next) {
            if (part->type == XML_TEXT_NODE) {
                value += bytesOf(part->content);
            }
        }
        return value;
    }
    return std::nullopt;
}

std::optional<QString> elementText(const xmlNode* element) {
    if (element == nullptr) {
        return std::nullopt;
    }
    for (const xmlNode* child = element->children; child != nullptr; child = child->next) {
        if (child->type == XML_TEXT_NODE) {
            // Text after the first text child is not joined on: 12<!-- x -->34 gives "12".
            return latin1PrefixOfUtf8(bytesOf(child->content));
        }
    }
    return std::nullopt;
}

void readElementText(const xmlNode* element, QString& target) {
    if (auto text = elementText(element)) {
        target = std::move(*text);
    }
}

void readElementInteger(const xmlNode* element, int32_t& target) {
    if (const auto text = elementText(element)) {
        const QByteArray latin1 = text->toLatin1();
        target = decimalValue(
            std::string_view(latin1.constData(), static_cast<std::size_t>(latin1.size())));
    }
}

void readAttributeText(const xmlNode* element, const char* name, QString& target) {
    if (const auto bytes = attributeBytes(element, name)) {
        target = QString::fromLatin1(bytes->data(), static_cast<qsizetype>(bytes->size()));
    }
}

void readAttributeInteger(const xmlNode* element, const char* name, int32_t& target) {
    if (const auto bytes = attributeBytes(element, name)) {
        target = decimalValue(*bytes);
    }
}

void readAttributeBoolean(const xmlNode* element, const char* name, bool& target) {
    if (const auto bytes = attributeBytes(element, name)) {
        target = booleanValue(*bytes);
    }
}

bool readColor(const xmlNode* element, Rgb& target) {
    // All three components are fetched before the target is touched, so a colour with one missing
    // is never half applied.
    const auto red = attributeBytes(element, "red");
    const auto green = attributeBytes(element, "green");
    const auto blue = attributeBytes(element, "blue");
    if (!red || !green || !blue) {
        return false;
    }
    // Each component is masked to its 8 bits, negative values included.
    target = makeRgb(static_cast<uint32_t>(decimalValue(*red)),
                     static_cast<uint32_t>(decimalValue(*green)),
                     static_cast<uint32_t>(decimalValue(*blue)));
    return true;
}

void readUrl(const xmlNode* element, UrlSpec& target) {
    if (element == nullptr) {
        return;
    }
    readAttributeText(element, "scheme", target.scheme);
    // A child that is missing gives nullptr, so each field keeps its old value independently of
    // the others.
    readElementText(firstChildElement(element, "URLAuthority"), target.authority);
    readElementInteger(firstChildElement(element, "URLPort"), target.port);
    readElementText(firstChildElement(element, "URLPath"), target.path);
    readElementText(firstChildElement(element, "Phone"), target.phone);
}

} // namespace velotrix::xml
