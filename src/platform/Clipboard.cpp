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

} // namespace velotrix
