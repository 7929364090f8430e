// One GET of a customization resource (the document or an image) through libcurl's multi
// interface on a thread of its own, which waits for the sockets and so takes each answer as
// soon as it comes; starting, polling and abandoning it never wait for the network (abandoning
// wakes the thread and waits for it to stop). Only the owner's thread calls its functions.
// The body goes straight into its file as it arrives, so neither the document nor an image is
// ever held whole in memory.
#pragma once

#include "online/Connection.h"
#include "online/download/BackgroundTask.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace velotrix {

struct TransferRequest {
    QByteArray url;     // as targetUrl builds it
    QString file;       // replaced by the body when the answer is 200
    qint64 maxBytes{0}; // a longer body is refused
    Connection connection;
    QString caFile; // the certificate authorities for TLS; empty for the default store
    // The whole transfer, connection to last byte, is given up after this long, however
    // steadily the body trickles in.
    std::chrono::milliseconds deadline{std::chrono::seconds(60)};
};

class ResourceTransfer {
public:
    enum class State {
        Idle,            // not started, or abandoned
        Pending,         // sent; the status or the rest of the body is still to come
        Arrived,         // status 200, and the whole body is in the file
        HttpStatus,      // answered with a status other than 200 (httpStatus())
        TransportFailed, // no answer: the connection, TLS or the transfer failed, or the
                         // deadline passed
        TooLarge,        // the body is longer than maxBytes; nothing of it is kept
        FileFailed,      // the file could not be created or written (errorNumber())
    };

    ResourceTransfer();
    ~ResourceTransfer(); // abandons a pending transfer
    ResourceTransfer(const ResourceTransfer&) = delete;
    ResourceTransfer& operator=(const ResourceTransfer&) = delete;

    // Sends the request from the transfer's thread, which calls wake (when set) once the
    // transfer has ended. False when the client refused it; the state is then Idle.
    bool start(const TransferRequest& request, WakeUp wake = {});
    // The transfer's state; Pending until its thread has ended.
    State poll();
    // Stops a pending transfer and deletes what it wrote; a finished one is left as it is.
    void abandon();

    State state() const { return m_state; }
    // True once the answer's status line said 200.
    bool statusOk() const { return m_status.load(std::memory_order_relaxed) == 200; }
    long httpStatus() const { return m_status.load(std::memory_order_relaxed); }
    // The system's error number of a FileFailed transfer (1 when it gave none).
    int errorNumber() const { return m_errorNumber; }

private:
    struct Handles;
    static size_t receive(char* data, size_t size, size_t count, void* context);
    size_t write(const char* data, size_t size);
    // On the transfer's thread: drives the client until the transfer ends or is stopped.
    void run();
    std::optional<State> takeResult();
    State finishFile(State state);
    void readStatus();

    std::unique_ptr<Handles> m_handles;
    State m_state = State::Idle; // as the owner sees it
    BackgroundTask m_task;
    std::atomic<bool> m_stopped{false};
    // Written by the transfer's thread, read by the owner once it has ended (statusOk() while
    // it runs).
    State m_outcome = State::Idle;
    QFile m_file;
    bool m_opened = false;
    qint64 m_maxBytes = 0;
    qint64 m_written = 0;
    std::atomic<long> m_status{0};
    int m_errorNumber = 0;
    bool m_tooLarge = false;
    bool m_fileFailed = false;
};

} // namespace velotrix
