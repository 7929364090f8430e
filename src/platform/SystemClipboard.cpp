#include "platform/SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace velotrix {

void SystemClipboard::place(const QByteArray& text) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    // A fresh QMimeData with only plain text replaces every format that was there.
    auto* content = new QMimeData;
    content->setText(QString::fromLatin1(text));
    QGuiApplication::clipboard()->setMimeData(content, QClipboard::Clipboard);
}

} // namespace velotrix
