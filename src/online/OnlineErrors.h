// The error numbers of a failed online request. Every transport failure has a number of 12000
// or more; the value 1 is never one of them and stands for a response field that is missing,
// so a status below 12000 means "the answer could not be used" and one at or above it means
// "the request failed".
#pragma once

namespace velotrix::onlineerror {

inline constexpr int firstTransportError = 12000;

inline constexpr int other = 12001;           // any failure not named below
inline constexpr int timedOut = 12002;        // no connection or no answer within the limit
inline constexpr int nameNotResolved = 12007; // the host (or proxy) name did not resolve
inline constexpr int cannotConnect = 12029;   // nothing accepted the connection
inline constexpr int tlsFailure = 12157;      // TLS handshake or certificate check failed

// The status of a worker whose answer lacks the field it looks for.
inline constexpr int missingField = 1;

constexpr bool isTransportError(int number) {
    return number >= firstTransportError;
}

} // namespace velotrix::onlineerror
