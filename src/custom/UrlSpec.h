// One server address of the customization: http(s) host, port and path, or a phone number.
#pragma once

#include <QString>
#include <cstdint>

namespace velotrix {

struct UrlSpec {
    QString scheme; // "http", "https" or "phone"
    QString authority;
    int32_t port = 0; // 0: the scheme's default
    QString path;
    QString phone;

    bool operator==(const UrlSpec&) const = default;
};

// The address text that is requested or opened; empty when the entry names no address.
QString toAddress(const UrlSpec& url);

} // namespace velotrix
