#include "platform/Clipboard.h"

namespace velotrix {

QByteArray clipboardCodeText(const QString& code) {
    QByteArray text = code.toLatin1();
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0) {
        text.truncate(nul);
    }
    text.truncate(clipboardCodeBytes);
    return text;
}

Clipboard::Clipboard(std::chrono::milliseconds lifetime) {
    m_lifetime.setSingleShot(true);
    m_lifetime.setInterval(lifetime);
    QObject::connect(&m_lifetime, &QTimer::timeout, &m_lifetime, [this] { withdrawCode(); });
}

void Clipboard::copyCode(const QString& code) {
    const QByteArray text = clipboardCodeText(code);
    place(text);
    m_copied = text;
    // A new code starts its own lifetime; the one it replaced is gone anyway.
    m_lifetime.start();
}

void Clipboard::withdrawCode() {
    m_lifetime.stop();
    if (!m_copied)
        return;
    // Whatever was copied since belongs to the user and stays.
    if (holds(*m_copied))
        clear();
    m_copied.reset();
}

} // namespace velotrix
