/*
 * Turns a typed address or an image entry into a DownloadTarget, and a target into the URL to
 * request. The two builders fill in default ports and a leading slash but do not judge the host;
 * targetUrl() does, answering an unusable target with an empty URL.
 */
#include "online/download/DownloadAddress.h"

#include "online/AddressText.h"

#include <string_view>

namespace velotrix {

namespace {

constexpr int32_t httpPort = 80;
constexpr int32_t httpsPort = 443;
constexpr qsizetype maxPortDigits = 5;
constexpr int32_t maxPort = 65535;

std::optional<int32_t> portOf(const QString& text) {
    // Limiting the length first keeps the sum from overflowing: five digits reach at most 99999,
    // which the check against maxPort then refuses. An empty text gives 0.
    if (text.size() > maxPortDigits) {
        return std::nullopt;
    }
    int32_t port = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        port = port * 10 + (c.unicode() - u'0');
    }
    if (port > maxPort) {
        return std::nullopt;
    }
    return port;
}

} // namespace

std::optional<DownloadTarget> splitDownloadAddress(const QString& address) {
    DownloadTarget target;
    target.path = QStringLiteral("/");
    const qsizetype schemeEnd = address.indexOf(QStringLiteral("://"));
    if (schemeEnd < 0) {
        // The host stays empty here, so this is no parse error; targetUrl() later refuses the
        // target.
        return target;
    }
    target.tls = address.first(schemeEnd).compare(u"https", Qt::CaseInsensitive) == 0;
    const qsizetype authorityStart = schemeEnd + 3;
    const qsizetype pathStart = address.indexOf(u'/', authorityStart);
    const QString authority = pathStart < 0
                                  ? address.mid(authorityStart)
                                  : address.mid(authorityStart, pathStart - authorityStart);
    if (pathStart >= 0) {
        target.path = address.mid(pathStart);
    }

    const int32_t defaultPort = target.tls ? httpsPort : httpPort;
    const qsizetype colon = authority.indexOf(u':');
    if (colon < 0) {
        target.host = authority;
        target.port = defaultPort;
        return target;
    }
    const std::optional<int32_t> port = portOf(authority.mid(colon + 1));
    if (!port) {
        return std::nullopt;
    }
    target.host = authority.first(colon);
    // After the colon, "8080" gives 8080, while "0" and an empty text both give the default port.
    target.port = *port == 0 ? defaultPort : *port;
    return target;
}

DownloadTarget imageTarget(const UrlSpec& image) {
    DownloadTarget target;
    target.tls = image.scheme == u"https";
    target.host = image.authority;
    target.port = image.port != 0 ? image.port : (target.tls ? httpsPort : httpPort);
    target.path = image.path.startsWith(u'/') ? image.path : u'/' + image.path;
    return target;
}

QByteArray targetUrl(const DownloadTarget& target) {
    // The port is checked again because imageTarget() copies a nonzero one from the document
    // unchecked.
    if (!authorityAcceptable(target.host) || target.port <= 0 || target.port > maxPort) {
        return {};
    }
    QByteArray url = target.tls ? "https://" : "http://";
    url += target.host.toUtf8();
    url += ':';
    url += QByteArray::number(target.port);
    url += encodedPath(target.path.startsWith(u'/') ? target.path : u'/' + target.path);
    return url;
}

} // namespace velotrix
