// Reading customization files with libxml2 in its safe form, and checking a tree against the
// application's DTD.
#pragma once

#include <QByteArray>
#include <QString>
#include <libxml/tree.h>
#include <memory>
#include <optional>

namespace velotrix::xml {

struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using DocumentPtr = std::unique_ptr<xmlDoc, DocumentDeleter>;

// The longest 8-bit path handed to libxml2, in bytes.
inline constexpr qsizetype maxPathBytes = 1023;

// A tree with more elements is refused before it is fully validated; a real profile has a few
// hundred, one that sets every catalogue entry well under two thousand.
inline constexpr int maxValidatedElements = 10000;

// The path in the file system's 8-bit encoding; nothing when it is longer than maxPathBytes
// (a cut path could name another file).
std::optional<QByteArray> eightBitPath(const QString& path);

// Parses the file at path into a tree; nullptr when it cannot be opened or read, is larger
// than maxBytes (refused before it is read), is not well-formed, or its path is too long. The file
// is parsed as it is, byte for byte (libxml2's own file reader would inflate gzip and xz files, a
// memory bomb in a few kilobytes), without network access, without substituting entities and
// without loading any external DTD or entity, within libxml2's default limits on entity expansion,
// depth and text size. A DOCTYPE in the file is kept but not followed.
DocumentPtr readXmlFile(const QString& path, qint64 maxBytes);

// True when the whole tree is valid against the DTD file at dtdPath. Blanks in the path are
// written as "%20" (libxml2 takes the path as a URI reference). The tree's own DOCTYPE and
// internal subset take no part: only the given DTD is used. The check stops at the first
// fault, so its time grows with the document's size, not with the number of faults. False
// when tree is nullptr, it has more than maxValidatedElements elements, the path is too long
// or the DTD cannot be parsed.
bool validateAgainstDtd(xmlDoc* tree, const QString& dtdPath);

// While alive, collects the error reports libxml2 raises on the calling thread instead of
// letting them go to standard error (the application writes no log). Nested captures hand
// their first report on to the enclosing one.
class ErrorCapture {
public:
    ErrorCapture();
    ~ErrorCapture();
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    // The first report, as "line N: message" when libxml2 knows the line; empty when none.
    const QString& firstError() const { return m_firstError; }

    // Keeps report when it is the first; called by libxml2's handler.
    void record(const QString& report);

private:
    xmlStructuredErrorFunc m_previousHandler;
    void* m_previousContext;
    QString m_firstError;
};

} // namespace velotrix::xml
