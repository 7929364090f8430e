// Where a download request goes: the address typed on the customize screen split into host,
// port and path, and the address of each image a downloaded document names.
#pragma once

#include "custom/UrlSpec.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace velotrix {

struct DownloadTarget {
    bool tls = false; // fetched over TLS, never silently over plain HTTP
    QString host;     // empty when the address names none: the request cannot be sent
    int32_t port = 80;
    QString path; // begins with "/"

    bool operator==(const DownloadTarget&) const = default;
};

// The typed address: the scheme is the text before the first "://", the authority runs from
// there to the next "/", the path is the rest ("/" when there is none). "https" in any case
// means TLS with the default port 443; every other scheme is plain HTTP on 80. An authority
// with ":" names its port after the first ":": at most five digits and at most 65535, an
// empty text keeps the default. Without "://" the address names no host. nullopt when the
// port text is not well formed.
std::optional<DownloadTarget> splitDownloadAddress(const QString& address);

// An image entry's address: TLS for the scheme "https" exactly, its port (0: 443 with TLS,
// else 80) and its path ("/" put in front when missing).
DownloadTarget imageTarget(const UrlSpec& image);

// The URL handed to the HTTP client. Bytes that may not appear in a request line are
// percent-encoded in the path. Empty when the host is empty or holds a character that would
// change the address's meaning (/ ? # @ \, space, controls, ":" outside an IPv6 literal).
QByteArray targetUrl(const DownloadTarget& target);

} // namespace velotrix
