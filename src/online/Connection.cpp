/*
 * Chooses between direct access and a proxy for one request. The scheme of the address selects the
 * variables to read, a general pair fills in when they give nothing, and a missing or overlong
 * proxy or an excluded host leaves the access direct. The environment is read again on each call,
 * so nothing is cached between requests.
 */
#include "online/Connection.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QUrl>

namespace velotrix {

namespace {

// The first of the variables that is set and not empty.
QString environmentValue(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty()) {
            return QString::fromLocal8Bit(value);
        }
    }
    return {};
}

bool hostExcluded(const QString& host, const QString& noProxy) {
    if (host.isEmpty()) {
        return false;
    }
    const QStringList entries =
        noProxy.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    for (QString entry : entries) {
        if (entry == u"*") {
            return true;
        }
        // Without its dot, ".example.com" matches "example.com" itself. The suffix test below puts
        // a dot back, so "a.example.com" matches too, but "myexample.com" does not.
        if (entry.startsWith(u'.')) {
            entry.remove(0, 1);
        }
        // A lone "." is empty by now; the suffix test would then match any host that ends with a
        // dot.
        if (entry.isEmpty()) {
            continue;
        }
        if (host.compare(entry, Qt::CaseInsensitive) == 0 ||
            host.endsWith(u'.' + entry, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

} // namespace

Connection acquireConnection(const QString& address) {
    const QUrl url(address);
    // A scheme is not case-sensitive: "HTTPS://" is as secure as "https://".
    const bool secure = address.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
    QString proxy = secure ? environmentValue({"https_proxy", "HTTPS_PROXY"})
                           : environmentValue({"http_proxy"});
    if (proxy.isEmpty()) {
        proxy = environmentValue({"all_proxy", "ALL_PROXY"});
    }
    Connection connection;
    connection.held = true;
    if (proxy.isEmpty() || proxy.size() > maxProxyNameLength ||
        hostExcluded(url.host(), environmentValue({"no_proxy", "NO_PROXY"}))) {
        return connection;
    }
    connection.access = AccessType::Proxy;
    connection.proxyName = proxy;
    return connection;
}

void releaseConnection(Connection& connection) {
    connection.held = false;
}

} // namespace velotrix
