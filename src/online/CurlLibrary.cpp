/*
 * Loads libcurl at run time and prepares transfers through the resulting table of function
 * pointers. A caller first obtains the table from curlLibrary, then passes it with its own handle
 * to setTransferOptions, which applies the proxy and certificate choices made beforehand. The
 * table is shared by the whole process and is not written again after the one load attempt.
 */
#include "online/CurlLibrary.h"

#include "platform/SharedLibrary.h"

#include <mutex>

namespace velotrix {

namespace {

// The library's stable ABI name (the development package's unversioned link may be absent).
constexpr const char* libraryName = "libcurl.so.4";

bool load(CurlLibrary& curl) {
    const std::optional<SharedLibrary> library = SharedLibrary::load(libraryName);
    if (!library) {
        return false;
    }
    CURLcode (*globalInit)(long) = nullptr;
    // The chain stops at the first symbol that is not found, which can leave the table partly
    // filled; curlLibrary then hands out nullptr instead of it. globalInit is called only when the
    // whole chain succeeded, so it is never called through a null pointer.
    const bool bound = library->bind("curl_global_init", globalInit) &&
                       library->bind("curl_easy_init", curl.easy_init) &&
                       library->bind("curl_easy_setopt", curl.easy_setopt) &&
                       library->bind("curl_easy_perform", curl.easy_perform) &&
                       library->bind("curl_easy_getinfo", curl.easy_getinfo) &&
                       library->bind("curl_easy_cleanup", curl.easy_cleanup) &&
                       library->bind("curl_slist_append", curl.slist_append) &&
                       library->bind("curl_slist_free_all", curl.slist_free_all) &&
                       library->bind("curl_multi_init", curl.multi_init) &&
                       library->bind("curl_multi_add_handle", curl.multi_add_handle) &&
                       library->bind("curl_multi_remove_handle", curl.multi_remove_handle) &&
                       library->bind("curl_multi_perform", curl.multi_perform) &&
                       library->bind("curl_multi_poll", curl.multi_poll) &&
                       library->bind("curl_multi_wakeup", curl.multi_wakeup) &&
                       library->bind("curl_multi_info_read", curl.multi_info_read) &&
                       library->bind("curl_multi_cleanup", curl.multi_cleanup);
    // The library stays loaded for the rest of the process.
    return bound && globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

} // namespace

// After the first option that fails, the && skips the remaining ones, so false means a partly
// configured handle that must not be used for a transfer. libcurl does not copy the header list or
// the object behind data: both must stay alive until the transfer has ended.
bool setTransferOptions(const CurlLibrary& curl, CURL* handle, const TransferOptions& options) {
    bool set = curl.easy_setopt(handle, CURLOPT_URL, options.url.constData()) == CURLE_OK;
    // A libcurl that does not know this option reports an error, which fails the whole set-up
    // rather than leaving other protocols enabled.
    set = set && curl.easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    set = set && curl.easy_setopt(handle, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    // easy_setopt is variadic and reads numeric options as long, so the enum constant needs the
    // cast, just as the literals below need their L.
    set = set && curl.easy_setopt(handle, CURLOPT_HTTP_VERSION,
                                  static_cast<long>(CURL_HTTP_VERSION_1_0)) == CURLE_OK;
    set = set && curl.easy_setopt(handle, CURLOPT_USERAGENT, "Velotrix") == CURLE_OK;
    set = set && curl.easy_setopt(handle, CURLOPT_HTTPHEADER, options.headers) == CURLE_OK;
    set = set && curl.easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
    set = set && curl.easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    // 2 is the value that makes libcurl compare the host name with the certificate; the option
    // above only checks the chain of issuers.
    set = set && curl.easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    // Left unset when empty, because setting an empty path would replace libcurl's default store
    // instead of selecting it.
    if (!options.caFile.isEmpty()) {
        set =
            set && curl.easy_setopt(handle, CURLOPT_CAINFO, options.caFile.constData()) == CURLE_OK;
    }
    // An empty exclusion list lets the decision of acquireConnection stand.
    set = set && curl.easy_setopt(handle, CURLOPT_PROXY, options.proxy.constData()) == CURLE_OK;
    set = set && curl.easy_setopt(handle, CURLOPT_NOPROXY, "") == CURLE_OK;
    set = set && curl.easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                                  options.connectLimitMilliseconds) == CURLE_OK;
    set = set && curl.easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    set = set && curl.easy_setopt(handle, CURLOPT_WRITEFUNCTION, options.write) == CURLE_OK;
    return set && curl.easy_setopt(handle, CURLOPT_WRITEDATA, options.data) == CURLE_OK;
}

// A variable that is set but empty counts as unset, so the search goes on to the next one. Whether
// the file exists is not checked here.
QByteArray trustedAuthorityFile(const QString& configured) {
    if (!configured.isEmpty()) {
        return configured.toLocal8Bit();
    }
    for (const char* name : {"CURL_CA_BUNDLE", "SSL_CERT_FILE"}) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty()) {
            return value;
        }
    }
    return {};
}

const CurlLibrary* curlLibrary() {
    static CurlLibrary curl{};
    static bool loaded = false;
    static std::once_flag once;
    // Concurrent first callers wait here until the load has ended, so loaded can be read
    // afterwards without a lock. A failed load also counts as done: later calls return nullptr
    // without trying again.
    std::call_once(once, [] { loaded = load(curl); });
    return loaded ? &curl : nullptr;
}

} // namespace velotrix
