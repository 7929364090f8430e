// One GET request to a provider's server and its short text answer.
#pragma once

#include "custom/UrlSpec.h"

#include <QString>
#include <chrono>

namespace velotrix {

// The answer is read once, at most this many bytes.
inline constexpr qsizetype maxAnswerBytes = 4095;

struct RequestOptions {
    // The certificate authorities trusted for "https". Empty: the file named by CURL_CA_BUNDLE,
    // else by SSL_CERT_FILE, else libcurl's built-in store. Verification of the certificate
    // and of the host name is always on; nothing here turns it off.
    QString caFile;
    // How long the whole request may take once connected, answer included.
    std::chrono::milliseconds answerLimit{30000};
};

struct OnlineResponse {
    int result = 0; // 0, or a transport error number of online/OnlineErrors.h
    QString body;   // on success: the answer's first bytes up to the first zero byte, Latin-1

    bool ok() const { return result == 0; }
    // The result in decimal: what a worker puts into its status on failure.
    QString statusText() const { return QString::number(result); }
};

// The port of the target: its own, or 443 when it is 0 and the scheme is exactly "https", else
// 80.
int32_t requestPort(const UrlSpec& target);
// TLS only for the scheme "https" exactly; "HTTPS" or anything else is plain HTTP.
bool requestUsesTls(const UrlSpec& target);
// The path with every "%_userID_%", then every "%_id_%" replaced by value.
QString requestPath(const QString& path, const QString& value);

// The address that is fetched: "https" or "http", the authority, the port and the path with
// its placeholders replaced. A path that does not start with "/" gets one. Bytes that may not
// appear in a request line (controls, space, non-ASCII as UTF-8, and " # < > \ ^ ` { | }) are
// percent-encoded; everything else, "%" included, goes as written. Empty when the authority is
// empty or holds a character that would change the address's meaning (/ ? # @ \, space,
// controls, or ":" outside an IPv6 literal).
QString requestUrl(const UrlSpec& target, const QString& value);

// GET on the target with the user agent "Velotrix", HTTP/1.0, no Accept header, no body, no
// redirect followed, through the connection set-up of online/Connection.h. The HTTP status is
// not examined: whatever body arrives is the answer, cut after maxAnswerBytes. Blocks the
// calling thread; never call it on the user-interface thread.
OnlineResponse sendOnlineRequest(const UrlSpec& target, const QString& value,
                                 const RequestOptions& options = {});

} // namespace velotrix
