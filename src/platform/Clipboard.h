// The clipboard that receives a computed code: 8-bit text, the only content, plain text.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace velotrix {

// The longest code text placed on the clipboard, in bytes (without a terminating zero).
inline constexpr qsizetype clipboardCodeBytes = 16;

// The code as 8-bit text: Latin-1, "?" for a character Latin-1 cannot hold (one per UTF-16
// unit), cut before a NUL and to clipboardCodeBytes bytes.
QByteArray clipboardCodeText(const QString& code);

class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Makes clipboardCodeText(code) the only clipboard content. When the clipboard cannot be
    // used the code is simply not copied.
    void copyCode(const QString& code) { place(clipboardCodeText(code)); }

protected:
    // text: at most clipboardCodeBytes bytes of Latin-1.
    virtual void place(const QByteArray& text) = 0;
};

// For tests: records every text placed, touches no real clipboard.
class RecordingClipboard final : public Clipboard {
public:
    QList<QByteArray> placed;

protected:
    void place(const QByteArray& text) override { placed.append(text); }
};

} // namespace velotrix
