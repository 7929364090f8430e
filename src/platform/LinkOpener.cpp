/*
 * Turns a configured address into a URL that may be opened, and passes only such URLs on to the
 * device-specific open(). The kind stored with the address picks the check, so a telephone text is
 * never tried as a web address or the other way round. A request is noted before it is checked,
 * which means refused ones are noted too.
 */
#include "platform/LinkOpener.h"

#include <QByteArray>
#include <algorithm>

namespace velotrix {

namespace {

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

std::optional<QUrl> webLink(const QString& address) {
    // A scheme is not case-sensitive; QUrl writes it in lower case.
    if (!address.startsWith(u"http://", Qt::CaseInsensitive) &&
        !address.startsWith(u"https://", Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

std::optional<QUrl> telephoneLink(const QString& number) {
    constexpr QStringView telScheme = u"tel:";
    QStringView rest(number);
    if (rest.startsWith(telScheme, Qt::CaseInsensitive)) {
        rest = rest.sliced(telScheme.size());
    }
    const QByteArray bytes = rest.toUtf8();
    // Bytes of non-ASCII characters are all above 0x7F in UTF-8, so digits of other scripts do not
    // count.
    if (!std::any_of(bytes.begin(), bytes.end(), isAsciiDigit)) {
        return std::nullopt;
    }
    // The unreserved characters (letters, digits, "-._~") stay as they are in any URL.
    const QByteArray encoded = "tel:" + bytes.toPercentEncoding("+*()");
    // Strict parsing fits because the text is already encoded: "TEL:+49 (0)30,1" arrives here as
    // "tel:+49%20(0)30%2C1".
    QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    return url;
}

} // namespace

std::optional<QUrl> openableLink(const LinkAddress& address) {
    return address.kind == LinkKind::Telephone ? telephoneLink(address.text)
                                               : webLink(address.text);
}

LinkResult LinkOpener::openLink(const LinkAddress& address) {
    noteRequest(address);
    const std::optional<QUrl> url = openableLink(address);
    if (!url) {
        return LinkResult::Refused;
    }
    return open(*url) ? LinkResult::Opened : LinkResult::NoHandler;
}

void LinkOpener::noteRequest(const LinkAddress&) {}

} // namespace velotrix
