// Feeds random typed addresses and image entries to the download's address splitting and the
// URL it hands to the HTTP client. Besides memory errors it traps when a URL could change the
// request: a URL holds no blank or control byte, names the target's scheme, host and port, and
// its path is printable ASCII without "#"; a target without a host gives none.
#include "online/download/DownloadAddress.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

void check(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

void checkUrl(const velotrix::DownloadTarget& target) {
    const QByteArray url = velotrix::targetUrl(target);
    if (target.host.isEmpty()) {
        check(url.isEmpty());
    }
    if (url.isEmpty()) {
        return;
    }
    // No blank or control byte anywhere; a host may be an international name.
    for (const char c : url) {
        check(static_cast<unsigned char>(c) > ' ' && c != 0x7F);
    }
    const QByteArray start = QByteArray(target.tls ? "https://" : "http://") +
                             target.host.toUtf8() + ':' + QByteArray::number(target.port);
    check(url.startsWith(start));
    // The path is printable ASCII throughout, so it cannot end the request line or the URL.
    const QByteArray path = url.mid(start.size());
    check(path.startsWith('/'));
    for (const char c : path) {
        check(c > ' ' && c < 0x7F && c != '#');
    }
}

QString text(FuzzedDataProvider& input, size_t maxLength) {
    return QString::fromStdString(input.ConsumeRandomLengthString(maxLength));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // The customize screen takes up to 500 characters.
    const QString address = text(input, 500);
    if (const std::optional<velotrix::DownloadTarget> target =
            velotrix::splitDownloadAddress(address)) {
        check(target->path.startsWith(u'/'));
        check(target->port > 0 && target->port <= 65535);
        checkUrl(*target);
    }

    velotrix::UrlSpec image;
    image.scheme = text(input, 16);
    image.authority = text(input, 200);
    image.port = input.ConsumeIntegral<int32_t>();
    image.path = text(input, 400);
    const velotrix::DownloadTarget target = velotrix::imageTarget(image);
    check(target.path.startsWith(u'/'));
    checkUrl(target);
    return 0;
}
