/*
 * Builds an address from a UrlSpec and one value, fetches it with libcurl on the calling thread
 * and reduces the outcome to a number and a short text. sendOnlineRequest goes through address,
 * library, connection and transfer, then gives the connection back before it looks at the result.
 * Within the transfer, perform sets the options and collectAnswer fills the AnswerBuffer they
 * share. libcurl's own codes do not leave this code; callers see 0 or a number of OnlineErrors.h.
 */
#include "online/OnlineRequest.h"

#include "online/AddressText.h"
#include "online/Connection.h"
#include "online/CurlLibrary.h"
#include "online/OnlineErrors.h"

#include <QByteArray>
#include <string_view>

namespace velotrix {

namespace {

constexpr int32_t httpsPort = 443;
constexpr int32_t httpPort = 80;

int transportError(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return onlineerror::nameNotResolved;
    case CURLE_COULDNT_CONNECT:
        return onlineerror::cannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
        return onlineerror::timedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
        return onlineerror::tlsFailure;
    // Whatever is not listed, an empty reply for instance, becomes 12001, so a new libcurl code
    // needs no change here to count as a transport error.
    default:
        return onlineerror::other;
    }
}

// The first maxAnswerBytes of the body; stops the transfer once they are in.
struct AnswerBuffer {
    // Never longer than maxAnswerBytes.
    QByteArray bytes;
    // Set when more arrived than fits; perform uses it to tell this deliberate stop from a real
    // write error.
    bool full = false;
};

// The write callback of libcurl, which may run several times for one answer. A return value other
// than the number of bytes offered makes libcurl end the transfer with CURLE_WRITE_ERROR.
size_t collectAnswer(char* data, size_t size, size_t count, void* context) {
    auto* answer = static_cast<AnswerBuffer*>(context);
    const size_t arrived = size * count;
    const auto room = static_cast<size_t>(maxAnswerBytes - answer->bytes.size());
    // With 4000 bytes held there is room for 95: a chunk of 200 gives its first 95 and stops the
    // transfer, while a chunk of exactly 95 is taken whole and leaves full false.
    if (arrived > room) {
        answer->bytes.append(data, static_cast<qsizetype>(room));
        answer->full = true;
        return 0; // ends the transfer: later bytes are not read
    }
    answer->bytes.append(data, static_cast<qsizetype>(arrived));
    return arrived;
}

// Runs the configured transfer; the error number, or 0.
int perform(const CurlLibrary& curl, CURL* handle, const QByteArray& url,
            const Connection& connection, const RequestOptions& options, AnswerBuffer& answer) {
    curl_slist* headers = curl.slist_append(nullptr, "Accept:"); // drops the default Accept
    if (headers == nullptr) {
        return onlineerror::other;
    }
    const QByteArray proxy =
        connection.access == AccessType::Proxy ? connection.proxyName.toLocal8Bit() : QByteArray();
    const QByteArray caFile = trustedAuthorityFile(options.caFile);
    // The chain stops at the first option that is refused, and then no transfer runs: a request
    // with only part of its settings is never sent.
    const bool set = setTransferOptions(curl, handle,
                                        {url, headers, caFile, proxy,
                                         static_cast<long>(connection.connectLimit.count()),
                                         collectAnswer, &answer}) &&
                     curl.easy_setopt(handle, CURLOPT_TIMEOUT_MS,
                                      static_cast<long>(options.answerLimit.count())) == CURLE_OK;
    const CURLcode code = set ? curl.easy_perform(handle) : CURLE_FAILED_INIT;
    // libcurl does not copy the header list, so it may be freed only after the transfer has ended.
    curl.slist_free_all(headers);
    if (!set) {
        return onlineerror::other;
    }
    // A write error counts as success only when the buffer itself stopped the transfer; the answer
    // is then simply cut.
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && answer.full)) {
        return 0;
    }
    return transportError(code);
}

} // namespace

int32_t requestPort(const UrlSpec& target) {
    if (target.port != 0) {
        return target.port;
    }
    return requestUsesTls(target) ? httpsPort : httpPort;
}

bool requestUsesTls(const UrlSpec& target) {
    return target.scheme == u"https";
}

QString requestPath(const QString& path, const QString& value) {
    QString result = path;
    result.replace(QStringLiteral("%_userID_%"), value);
    result.replace(QStringLiteral("%_id_%"), value);
    return result;
}

QString requestUrl(const UrlSpec& target, const QString& value) {
    // The empty result is the refusal that sendOnlineRequest tests before it touches the library
    // or the network.
    if (!authorityAcceptable(target.authority)) {
        return {};
    }
    QString path = requestPath(target.path, value);
    // Without the slash the path would run straight into the port number.
    if (!path.startsWith(u'/')) {
        path.prepend(u'/');
    }
    return (requestUsesTls(target) ? QStringLiteral("https://") : QStringLiteral("http://")) +
           target.authority + u':' + QString::number(requestPort(target)) +
           QString::fromLatin1(encodedPath(path));
}

OnlineResponse sendOnlineRequest(const UrlSpec& target, const QString& value,
                                 const RequestOptions& options) {
    const QString url = requestUrl(target, value);
    if (url.isEmpty()) {
        return {onlineerror::other, {}};
    }
    const CurlLibrary* curl = curlLibrary();
    if (curl == nullptr) {
        return {onlineerror::other, {}};
    }
    // The address actually requested: "HTTPS" in capitals is plain HTTP here, so it takes the
    // proxy of plain HTTP.
    Connection connection = acquireConnection(url);
    AnswerBuffer answer;
    int result = onlineerror::other;
    // When no handle can be made, result keeps the value other; the connection is released on both
    // ways.
    if (CURL* handle = curl->easy_init()) {
        result = perform(*curl, handle, url.toLatin1(), connection, options, answer);
        curl->easy_cleanup(handle);
    }
    releaseConnection(connection);
    if (result != 0) {
        return {result, {}};
    }
    // The body ends at the first zero byte, so the bytes "ok", zero, "xyz" give "ok".
    const qsizetype zero = answer.bytes.indexOf('\0');
    return {0, QString::fromLatin1(zero < 0 ? answer.bytes : answer.bytes.first(zero))};
}

} // namespace velotrix
