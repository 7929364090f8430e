#include "platform/LinkOpener.h"

namespace velotrix {

namespace {

bool isWebAddress(const QString& address) {
    if (!address.startsWith(u"http://") && !address.startsWith(u"https://")) {
        return false;
    }
    const QUrl url(address, QUrl::TolerantMode);
    return url.isValid() && !url.host().isEmpty();
}

bool isTelephoneNumber(const QString& address) {
    bool hasDigit = false;
    for (qsizetype i = 0; i < address.size(); ++i) {
        const QChar c = address.at(i);
        if (c >= u'0' && c <= u'9') {
            hasDigit = true;
        } else if (c == u'+') {
            if (i != 0) {
                return false;
            }
        } else if (!QStringView(u" -.()*#").contains(c)) {
            return false;
        }
    }
    return hasDigit;
}

} // namespace

std::optional<QUrl> openableLink(const QString& address) {
    if (isWebAddress(address)) {
        return QUrl(address, QUrl::TolerantMode);
    }
    if (isTelephoneNumber(address)) {
        QUrl url;
        url.setScheme(QStringLiteral("tel"));
        url.setPath(address, QUrl::DecodedMode);
        return url;
    }
    return std::nullopt;
}

bool LinkOpener::openLink(const QString& address) {
    noteRequest(address);
    const std::optional<QUrl> url = openableLink(address);
    if (!url) {
        return false;
    }
    open(*url);
    return true;
}

void LinkOpener::noteRequest(const QString&) {}

} // namespace velotrix
