/*
 * Runs one HTTP GET on a worker thread and streams the body into a file while the owner polls for
 * the end. start() prepares the libcurl handles and launches run(), which drives the client; the
 * client hands each piece of the body to receive() and write(), and the result lands in m_outcome.
 * The owner's m_state stays Pending until poll() or abandon() has joined the thread, and that join
 * is what lets the owner read the plain members the thread wrote. m_status and m_stopped are
 * atomic because both threads use them during the transfer.
 */
#include "online/download/ResourceTransfer.h"

#include "online/CurlLibrary.h"

#include <cerrno>
#include <optional>

namespace velotrix {

namespace {

constexpr long httpOk = 200;
// A transfer that has its 200 but then moves less than one byte a second for this long is
// given up, so that a stalled body cannot keep the download open.
constexpr long stallSeconds = 10;
// The transfer's thread waits at most this long for its sockets before it looks again whether
// it was stopped (stopping also wakes it at once).
constexpr int waitMilliseconds = 1000;

// Callers zero errno before the file operation, so a stale number is not reported; 1 stands in
// when the failure set none.
int lastErrorNumber() {
    return errno != 0 ? errno : 1;
}

} // namespace

// Owns the libcurl objects of one transfer. The destructor copes with a partly built set, so
// start() can return at any step without cleaning up.
struct ResourceTransfer::Handles {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    // Kept alive while libcurl holds pointers to them.
    QByteArray url;
    QByteArray proxy;
    QByteArray caFile;

    explicit Handles(const CurlLibrary& library) : curl(library) {}
    // libcurl wants the easy handle taken off the multi handle before either is cleaned up. The
    // header list goes last because the easy handle refers to it.
    ~Handles() {
        if (multi != nullptr && easy != nullptr) {
            curl.multi_remove_handle(multi, easy);
        }
        if (easy != nullptr) {
            curl.easy_cleanup(easy);
        }
        if (multi != nullptr) {
            curl.multi_cleanup(multi);
        }
        curl.slist_free_all(headers);
    }

    const CurlLibrary& curl;
};

ResourceTransfer::ResourceTransfer() = default;

ResourceTransfer::~ResourceTransfer() {
    abandon();
}

bool ResourceTransfer::start(const TransferRequest& request, WakeUp wake) {
    // Stops and joins an earlier transfer first; its thread would otherwise still be using the
    // members reset below.
    abandon();
    m_state = State::Idle;
    m_file.setFileName(request.file);
    m_maxBytes = request.maxBytes;
    m_written = 0;
    m_status.store(0, std::memory_order_relaxed);
    m_opened = false;
    m_errorNumber = 0;
    m_tooLarge = false;
    m_fileFailed = false;

    const CurlLibrary* curl = curlLibrary();
    if (curl == nullptr) {
        return false;
    }
    // Held locally until every step has succeeded, so each early return frees it and leaves the
    // state Idle.
    auto handles = std::make_unique<Handles>(*curl);
    handles->url = request.url;
    handles->proxy = request.connection.access == AccessType::Proxy
                         ? request.connection.proxyName.toLocal8Bit()
                         : QByteArray();
    handles->caFile = trustedAuthorityFile(request.caFile);
    handles->multi = curl->multi_init();
    handles->easy = curl->easy_init();
    // Every cache on the way is bypassed; libcurl's default Accept header is dropped.
    for (const char* header : {"Pragma: no-cache", "Cache-Control: no-cache", "Accept:"}) {
        // A failed append returns null and leaves the old list intact, so the old pointer must
        // stay in handles to be freed.
        curl_slist* longer = curl->slist_append(handles->headers, header);
        if (longer == nullptr) {
            return false;
        }
        handles->headers = longer;
    }
    if (handles->multi == nullptr || handles->easy == nullptr || request.url.isEmpty()) {
        return false;
    }

    CURL* easy = handles->easy;
    // The options carry pointers to this object and to data inside handles. Moving the unique_ptr
    // later does not move the Handles object, so they stay valid.
    bool set = setTransferOptions(*curl, easy,
                                  {handles->url, handles->headers, handles->caFile, handles->proxy,
                                   static_cast<long>(request.connection.connectLimit.count()),
                                   &ResourceTransfer::receive, this});
    set = set && curl->easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK;
    set = set && curl->easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, stallSeconds) == CURLE_OK;
    set = set && curl->easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                                   static_cast<long>(request.deadline.count())) == CURLE_OK;
    // Lets the client refuse a body whose announced length is over the limit; write() counts the
    // bytes that really arrive, which also covers an unannounced length.
    set = set && curl->easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                                   static_cast<curl_off_t>(request.maxBytes)) == CURLE_OK;
    if (!set || curl->multi_add_handle(handles->multi, easy) != CURLM_OK) {
        return false;
    }
    m_handles = std::move(handles);
    // Everything run() reads must be set before the task starts. From then until the join,
    // m_outcome belongs to the transfer's thread.
    m_state = State::Pending;
    m_outcome = State::Idle;
    m_stopped.store(false, std::memory_order_relaxed);
    m_task.start([this] { run(); }, std::move(wake));
    return true;
}

size_t ResourceTransfer::receive(char* data, size_t size, size_t count, void* context) {
    return static_cast<ResourceTransfer*>(context)->write(data, size * count);
}

// Any return value other than size makes libcurl abort the transfer. The flags set here tell
// takeResult() the real reason, which the client's own error code would hide.
size_t ResourceTransfer::write(const char* data, size_t size) {
    readStatus();
    if (m_status.load(std::memory_order_relaxed) != httpOk) {
        return 0; // the body of a refusal is of no use; poll() reports the status
    }
    // A piece that would cross the limit is refused whole: with m_maxBytes 100 and 90 bytes
    // written, 10 more fit but 11 do not.
    if (m_written + static_cast<qint64>(size) > m_maxBytes) {
        m_tooLarge = true;
        return 0;
    }
    // Opened only at the first piece of a 200 answer, so a refused request leaves a file already
    // at that path untouched.
    if (!m_file.isOpen()) {
        errno = 0;
        QFile::remove(m_file.fileName());
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_errorNumber = lastErrorNumber();
            m_fileFailed = true;
            return 0;
        }
        m_opened = true;
    }
    errno = 0;
    if (m_file.write(data, static_cast<qint64>(size)) != static_cast<qint64>(size)) {
        m_errorNumber = lastErrorNumber();
        m_fileFailed = true;
        return 0;
    }
    m_written += static_cast<qint64>(size);
    return size;
}

void ResourceTransfer::run() {
    const CurlLibrary& curl = m_handles->curl;
    // When stopped, the loop leaves m_outcome at Idle and the file possibly open; abandon() does
    // the cleaning up after its join.
    while (!m_stopped.load(std::memory_order_acquire)) {
        int running = 0;
        if (curl.multi_perform(m_handles->multi, &running) != CURLM_OK) {
            m_outcome = finishFile(State::TransportFailed);
            return;
        }
        readStatus();
        const long status = m_status.load(std::memory_order_relaxed);
        // Zero means no status has come yet. This check precedes takeResult(), which would report
        // a refusal whose body write() rejected as TransportFailed.
        if (status != 0 && status != httpOk) {
            m_outcome = finishFile(State::HttpStatus);
            return;
        }
        if (const std::optional<State> ended = takeResult()) {
            m_outcome = finishFile(*ended);
            return;
        }
        // Returns as soon as a socket is ready, the client's own timer is due, or abandon()
        // wakes it.
        if (curl.multi_poll(m_handles->multi, nullptr, 0, waitMilliseconds, nullptr) != CURLM_OK) {
            m_outcome = finishFile(State::TransportFailed);
            return;
        }
    }
}

std::optional<ResourceTransfer::State> ResourceTransfer::takeResult() {
    int queued = 0;
    while (const CURLMsg* message = m_handles->curl.multi_info_read(m_handles->multi, &queued)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        const CURLcode result = message->data.result;
        // Our own flags are tested before the client's code: after write() returns 0 that code is
        // just a write error, which would end as TransportFailed.
        if (m_tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            return State::TooLarge;
        }
        if (m_fileFailed) {
            return State::FileFailed;
        }
        if (result != CURLE_OK || m_status.load(std::memory_order_relaxed) != httpOk) {
            return State::TransportFailed;
        }
        return State::Arrived;
    }
    return std::nullopt;
}

void ResourceTransfer::readStatus() {
    // The first nonzero status is kept, and later calls skip the query.
    if (m_status.load(std::memory_order_relaxed) == 0 && m_handles) {
        long status = 0;
        if (m_handles->curl.easy_getinfo(m_handles->easy, CURLINFO_RESPONSE_CODE, &status) ==
            CURLE_OK) {
            m_status.store(status, std::memory_order_relaxed);
        }
    }
}

ResourceTransfer::State ResourceTransfer::poll() {
    if (m_state != State::Pending || !m_task.finished()) {
        return m_state;
    }
    // The thread uses the handles until it ends, so the join must come before they are freed.
    // Later polls return the stored state without touching the task.
    m_task.join();
    m_handles.reset();
    m_state = m_outcome;
    return m_state;
}

ResourceTransfer::State ResourceTransfer::finishFile(State state) {
    if (state == State::Arrived) {
        // An empty body still leaves its (empty) file.
        if (!m_file.isOpen()) {
            QFile::remove(m_file.fileName());
            errno = 0;
            if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                m_errorNumber = lastErrorNumber();
                return State::FileFailed;
            }
        }
        // QFile buffers its writes, so a full disk may show only at this flush; an otherwise
        // complete transfer then becomes FileFailed and its file is removed below.
        errno = 0;
        if (m_file.flush()) {
            m_file.close();
            return state;
        }
        m_errorNumber = lastErrorNumber();
        state = State::FileFailed;
    }
    // An open file is one this transfer created; if it never opened one, whatever exists at the
    // path stays.
    if (m_file.isOpen()) {
        m_file.close();
        m_file.remove();
    }
    return state;
}

void ResourceTransfer::abandon() {
    if (m_state == State::Pending) {
        // The flag is set before the wake-up, so the woken thread finds it at its next loop test
        // instead of going back to waiting.
        m_stopped.store(true, std::memory_order_release);
        if (m_handles) {
            m_handles->curl.multi_wakeup(m_handles->multi);
        }
        m_task.join();
        m_handles.reset();
        // Whatever the transfer wrote goes, also a body that arrived whole just now.
        if (m_file.isOpen()) {
            m_file.close();
        }
        // m_opened covers a body cut off midway. The Arrived test adds the empty body, whose file
        // finishFile() creates without setting m_opened.
        if (m_outcome == State::Arrived || m_opened) {
            QFile::remove(m_file.fileName());
        }
        m_state = State::Idle;
    }
    m_handles.reset();
}

} // namespace velotrix
