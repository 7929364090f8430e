// The data connection and proxy set-up that precedes every online request.
//
// On a desktop there is no data connection to bring up: the network is either there or not,
// and a request finds out by itself. What remains of the set-up is the limit for establishing
// a connection and the choice between direct access and access through a proxy, taken from the
// standard proxy environment variables the way libcurl reads them:
//   - for an "https" address (the scheme in any case) https_proxy or HTTPS_PROXY, for any other
//     address http_proxy (the upper-case HTTP_PROXY is ignored, as libcurl does);
//   - when that is unset or empty, all_proxy or ALL_PROXY;
//   - no_proxy or NO_PROXY lists host names that are reached directly:
//     entries separated by commas or spaces, "*" for every host, an entry matching the host
//     itself or any name below it (a leading "." is optional), compared without case.
// A proxy name longer than maxProxyNameLength characters is not used: such a setting cannot
// be a host name and port, so access stays direct.
#pragma once

#include <QString>
#include <chrono>

namespace velotrix {

enum class AccessType { Direct, Proxy };

struct Connection {
    AccessType access = AccessType::Direct;
    QString proxyName; // empty for direct access; as configured, e.g. "http://proxy:3128"
    // How long establishing the connection to the host may take.
    std::chrono::milliseconds connectLimit{25000};
    bool held = false; // between acquireConnection and releaseConnection
};

inline constexpr qsizetype maxProxyNameLength = 255;

// The set-up for the address that is requested (scheme, "://", host, ":", port, path): the
// scheme must say what the request does, "https" only when it goes over TLS. Never fails on a
// desktop.
Connection acquireConnection(const QString& address);

// Hands the connection back once the request has ended.
void releaseConnection(Connection& connection);

} // namespace velotrix
