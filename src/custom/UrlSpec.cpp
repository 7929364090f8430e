/*
 * Joins the parts of a UrlSpec into one address, or gives an empty string when a needed part is
 * missing.
 */
#include "custom/UrlSpec.h"

namespace velotrix {

namespace {

constexpr int32_t httpsDefaultPort = 443;
constexpr int32_t httpDefaultPort = 80;

} // namespace

QString toAddress(const UrlSpec& url) {
    if (url.scheme.isEmpty()) {
        return {};
    }
    if (url.scheme == u"phone") {
        return url.phone;
    }
    if ((url.scheme == u"http" || url.scheme == u"https") && url.authority.isEmpty()) {
        return {};
    }
    // A port of 0 selects the default: 443 for https, 80 for every other scheme.
    const int32_t port =
        url.port != 0 ? url.port : (url.scheme == u"https" ? httpsDefaultPort : httpDefaultPort);
    return url.scheme + QStringLiteral("://") + url.authority + u':' + QString::number(port) +
           url.path;
}

} // namespace velotrix
