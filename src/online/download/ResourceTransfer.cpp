#include "online/download/ResourceTransfer.h"

#include "online/CurlLibrary.h"

#include <cerrno>

namespace velotrix {

namespace {

constexpr long httpOk = 200;
// A transfer that has its 200 but then moves less than one byte a second for this long is
// given up, so that a stalled body cannot keep the download open.
constexpr long stallSeconds = 10;
// At most this many rounds of the client's work per poll, so that a fast stream cannot keep
// the user-interface thread busy.
constexpr int maxRoundsPerPoll = 64;

int lastErrorNumber() {
    return errno != 0 ? errno : 1;
}

} // namespace

struct ResourceTransfer::Handles {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    // Kept alive while libcurl holds pointers to them.
    QByteArray url;
    QByteArray proxy;
    QByteArray caFile;

    explicit Handles(const CurlLibrary& library) : curl(library) {}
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

bool ResourceTransfer::start(const TransferRequest& request) {
    abandon();
    m_state = State::Idle;
    m_file.setFileName(request.file);
    m_maxBytes = request.maxBytes;
    m_written = 0;
    m_status = 0;
    m_errorNumber = 0;
    m_tooLarge = false;
    m_fileFailed = false;

    const CurlLibrary* curl = curlLibrary();
    if (curl == nullptr) {
        return false;
    }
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
    bool set = setTransferOptions(*curl, easy,
                                  {handles->url, handles->headers, handles->caFile, handles->proxy,
                                   static_cast<long>(request.connection.connectLimit.count()),
                                   &ResourceTransfer::receive, this});
    set = set && curl->easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK;
    set = set && curl->easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, stallSeconds) == CURLE_OK;
    set = set && curl->easy_setopt(easy, CURLOPT_TIMEOUT_MS,
                                   static_cast<long>(request.deadline.count())) == CURLE_OK;
    set = set && curl->easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                                   static_cast<curl_off_t>(request.maxBytes)) == CURLE_OK;
    if (!set || curl->multi_add_handle(handles->multi, easy) != CURLM_OK) {
        return false;
    }
    m_handles = std::move(handles);
    m_state = State::Pending;
    poll();
    return true;
}

size_t ResourceTransfer::receive(char* data, size_t size, size_t count, void* context) {
    return static_cast<ResourceTransfer*>(context)->write(data, size * count);
}

size_t ResourceTransfer::write(const char* data, size_t size) {
    readStatus();
    if (m_status != httpOk) {
        return 0; // the body of a refusal is of no use; poll() reports the status
    }
    if (m_written + static_cast<qint64>(size) > m_maxBytes) {
        m_tooLarge = true;
        return 0;
    }
    if (!m_file.isOpen()) {
        errno = 0;
        QFile::remove(m_file.fileName());
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            m_errorNumber = lastErrorNumber();
            m_fileFailed = true;
            return 0;
        }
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

void ResourceTransfer::advance() {
    // Each round takes the transfer as far as the sockets allow right now (connected, request
    // written, what has arrived read); a socket that is ready again at once earns another
    // round. Nothing here waits for the network.
    for (int round = 0; round < maxRoundsPerPoll; ++round) {
        int running = 0;
        if (m_handles->curl.multi_perform(m_handles->multi, &running) != CURLM_OK || running == 0) {
            return;
        }
        int ready = 0;
        if (m_handles->curl.multi_wait(m_handles->multi, nullptr, 0, 0, &ready) != CURLM_OK ||
            ready == 0) {
            return;
        }
    }
}

void ResourceTransfer::readStatus() {
    if (m_status == 0 && m_handles) {
        long status = 0;
        if (m_handles->curl.easy_getinfo(m_handles->easy, CURLINFO_RESPONSE_CODE, &status) ==
            CURLE_OK) {
            m_status = status;
        }
    }
}

ResourceTransfer::State ResourceTransfer::poll() {
    if (m_state != State::Pending) {
        return m_state;
    }
    advance();
    readStatus();
    if (m_status != 0 && m_status != httpOk) {
        finish(State::HttpStatus);
        return m_state;
    }
    int queued = 0;
    while (const CURLMsg* message = m_handles->curl.multi_info_read(m_handles->multi, &queued)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        const CURLcode result = message->data.result;
        if (m_tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            finish(State::TooLarge);
        } else if (m_fileFailed) {
            finish(State::FileFailed);
        } else if (result != CURLE_OK || m_status != httpOk) {
            finish(State::TransportFailed);
        } else {
            finish(State::Arrived);
        }
        return m_state;
    }
    return m_state;
}

void ResourceTransfer::finish(State state) {
    m_handles.reset();
    if (state == State::Arrived) {
        // An empty body still leaves its (empty) file.
        if (!m_file.isOpen()) {
            QFile::remove(m_file.fileName());
            errno = 0;
            if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                m_errorNumber = lastErrorNumber();
                m_state = State::FileFailed;
                return;
            }
        }
        errno = 0;
        const bool flushed = m_file.flush();
        if (flushed) {
            m_file.close();
            m_state = state;
            return;
        }
        m_errorNumber = lastErrorNumber();
        state = State::FileFailed;
    }
    if (m_file.isOpen()) {
        m_file.close();
        m_file.remove();
    }
    m_state = state;
}

void ResourceTransfer::abandon() {
    if (m_state == State::Pending) {
        finish(State::Idle);
    }
    m_handles.reset();
}

} // namespace velotrix
