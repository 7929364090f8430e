// The HTTP client library, loaded when the first request is made rather than when the program
// starts: it brings a long chain of libraries of its own, and a start-up that never goes
// online should not pay for loading them. Only its header's types and constants are used
// directly; every call goes through the table below.
#pragma once

#include <QByteArray>
#include <QString>
#include <curl/curl.h>

namespace velotrix {

struct CurlLibrary {
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_perform)(CURL*);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    void (*easy_cleanup)(CURL*);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
    CURLM* (*multi_init)();
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMcode (*multi_poll)(CURLM*, curl_waitfd*, unsigned int, int, int*);
    CURLMcode (*multi_wakeup)(CURLM*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
    CURLMcode (*multi_cleanup)(CURLM*);
};

// The library, loaded and globally initialised once (thread-safe); nullptr when it cannot be
// loaded, which every caller reports as a failed request.
const CurlLibrary* curlLibrary();

// What every request of the program sets on its transfer: a GET over HTTP/1.0 or HTTPS with the
// user agent "Velotrix", no redirect followed, certificate and host name always verified, the
// proxy decision of acquireConnection (an empty proxy is direct access), no signals (worker
// threads), and the body handed to write with data.
struct TransferOptions {
    const QByteArray& url;
    curl_slist* headers;
    const QByteArray& caFile; // empty: libcurl's own trust store
    const QByteArray& proxy;
    long connectLimitMilliseconds;
    curl_write_callback write;
    void* data;
};
bool setTransferOptions(const CurlLibrary& curl, CURL* handle, const TransferOptions& options);

// The certificate authorities a transfer trusts: configured when given, else the file named
// by CURL_CA_BUNDLE, else by SSL_CERT_FILE; empty for libcurl's built-in store.
QByteArray trustedAuthorityFile(const QString& configured);

} // namespace velotrix
