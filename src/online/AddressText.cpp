/*
 * Keeps the variable parts of a request address from altering its structure: a host is accepted or
 * refused as it stands, while a path is rewritten byte by byte.
 */
#include "online/AddressText.h"

#include <string_view>

namespace velotrix {

bool authorityAcceptable(const QString& authority) {
    if (authority.isEmpty()) {
        return false;
    }
    // Both brackets are needed for colons to pass: "[::1]" is accepted, "[::1" is refused at its
    // first colon.
    const bool ipv6Literal = authority.startsWith(u'[') && authority.endsWith(u']');
    for (const QChar c : authority) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || c == u'/' || c == u'?' || c == u'#' ||
            c == u'@' || c == u'\\' || (c == u':' && !ipv6Literal)) {
            return false;
        }
    }
    return true;
}

QByteArray encodedPath(const QString& path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    static constexpr std::string_view escaped = "\"#<>\\^`{|}";
    QByteArray out;
    const QByteArray bytes = path.toUtf8();
    out.reserve(bytes.size());
    for (const char byte : bytes) {
        // A plain char may be negative for non-ASCII bytes, which would break the comparisons and
        // the table index. "é" is the bytes C3 A9 and becomes "%C3%A9".
        const auto code = static_cast<unsigned char>(byte);
        if (code <= 0x20 || code >= 0x7F || escaped.find(byte) != std::string_view::npos) {
            out.append('%');
            out.append(hex[code >> 4]);
            out.append(hex[code & 0x0F]);
        } else {
            out.append(byte);
        }
    }
    return out;
}

} // namespace velotrix
