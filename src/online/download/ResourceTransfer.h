// One GET of a customization resource (the document or an image) through libcurl's multi
// interface, advanced only by poll() calls from the user-interface thread: starting it and
// polling it never wait for the network. The body goes straight into its file as it arrives,
// so neither the document nor an image is ever held whole in memory.
#pragma once

#include "online/Connection.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <chrono>
#include <memory>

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

    // Sends the request (connecting and writing it as far as that goes without waiting).
    // False when the client refused it; the state is then Idle.
    bool start(const TransferRequest& request);
    // Advances the transfer without waiting and returns its state.
    State poll();
    // Stops a pending transfer and deletes what it wrote; a finished one is left as it is.
    void abandon();

    State state() const { return m_state; }
    // True once the answer's status line said 200.
    bool statusOk() const { return m_status == 200; }
    long httpStatus() const { return m_status; }
    // The system's error number of a FileFailed transfer (1 when it gave none).
    int errorNumber() const { return m_errorNumber; }

private:
    struct Handles;
    static size_t receive(char* data, size_t size, size_t count, void* context);
    size_t write(const char* data, size_t size);
    void advance();
    void finish(State state);
    void readStatus();

    std::unique_ptr<Handles> m_handles;
    State m_state = State::Idle;
    QFile m_file;
    qint64 m_maxBytes = 0;
    qint64 m_written = 0;
    long m_status = 0;
    int m_errorNumber = 0;
    bool m_tooLarge = false;
    bool m_fileFailed = false;
};

} // namespace velotrix
