// The pieces of a request address that every request shares: which host names may be asked
// for, and the path as it goes into the request line.
#pragma once

#include <QByteArray>
#include <QString>

namespace velotrix {

// A host name, or an IPv6 literal in brackets, that cannot change the meaning of the address:
// not empty, and no controls, space, "/", "?", "#", "@", a backslash, nor ":" outside an IPv6
// literal.
bool authorityAcceptable(const QString& authority);

// The path as UTF-8 with the bytes that may not appear in a request line percent-encoded
// (controls, space, non-ASCII, and " # < > backslash ^ ` { | }); everything else, "%" included, as
// written.
QByteArray encodedPath(const QString& path);

} // namespace velotrix
