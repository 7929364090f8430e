// The clipboard that receives a computed code: 8-bit text, the only content, plain text,
// marked as a secret so that clipboard managers keep it out of their history, and taken off
// again once its lifetime has passed, unless something else has been copied since.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTimer>
#include <chrono>
#include <optional>

namespace velotrix {

// The longest code text placed on the clipboard, in bytes (without a terminating zero).
inline constexpr qsizetype clipboardCodeBytes = 16;

// How long a copied code stays on the clipboard.
inline constexpr std::chrono::milliseconds clipboardCodeLifetime{30000};

// The clipboard format that tells clipboard managers not to keep the content, and its value.
inline constexpr char secretHintFormat[] = "x-kde-passwordManagerHint";
inline constexpr char secretHintValue[] = "secret";

// The code as 8-bit text: Latin-1, "?" for a character Latin-1 cannot hold (one per UTF-16
// unit), cut before a NUL and to clipboardCodeBytes bytes.
QByteArray clipboardCodeText(const QString& code);

class Clipboard {
public:
    // lifetime: how long a copied code stays; the timer needs the thread's event loop.
    explicit Clipboard(std::chrono::milliseconds lifetime = clipboardCodeLifetime);
    virtual ~Clipboard() = default;
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;

    // Makes clipboardCodeText(code) the only clipboard content, marked secret, and withdraws it
    // after the lifetime. When the clipboard cannot be used the code is simply not copied.
    void copyCode(const QString& code);

    // Empties the clipboard when it still holds the last code copied, and forgets that code.
    // Runs when the lifetime has passed; an implementation calls it from its destructor too,
    // so that the code does not outlive the application.
    void withdrawCode();

protected:
    // text: at most clipboardCodeBytes bytes of Latin-1; replaces every format there was.
    virtual void place(const QByteArray& text) = 0;
    // True when the clipboard's text is text.
    virtual bool holds(const QByteArray& text) const = 0;
    virtual void clear() = 0;

private:
    QTimer m_lifetime;
    std::optional<QByteArray> m_copied;
};

// For tests: a clipboard in memory that records every text placed and can be taken over by
// "another application"; touches no real clipboard.
class RecordingClipboard final : public Clipboard {
public:
    using Clipboard::Clipboard;

    QList<QByteArray> placed;
    std::optional<QByteArray> content; // empty: the clipboard is empty
    bool contentSecret = false;        // the content carries the secret hint
    int clears = 0;

    // Another program copies text.
    void copiedElsewhere(const QByteArray& text) {
        content = text;
        contentSecret = false;
    }

protected:
    void place(const QByteArray& text) override {
        placed.append(text);
        content = text;
        contentSecret = true;
    }
    bool holds(const QByteArray& text) const override { return content == text; }
    void clear() override {
        content.reset();
        contentSecret = false;
        ++clears;
    }
};

} // namespace velotrix
