/*
 * Puts a code on the desktop clipboard, tells whether it is still there and takes it off, each
 * time through a freshly fetched QClipboard. Text is converted from Latin-1 identically when
 * written and when compared, so both sides match.
 */
#include "platform/SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace velotrix {
namespace {

QClipboard* applicationClipboard() {
    // The cast also gives null for a plain QCoreApplication, which has no clipboard.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return nullptr;
    return QGuiApplication::clipboard();
}

} // namespace

SystemClipboard::~SystemClipboard() {
    // Called here because in the base destructor virtual calls no longer reach this class's
    // overrides.
    withdrawCode();
}

void SystemClipboard::place(const QByteArray& text) {
    QClipboard* clipboard = applicationClipboard();
    if (clipboard == nullptr)
        return;
    // A fresh QMimeData replaces every format that was there.
    auto* content = new QMimeData;
    content->setText(QString::fromLatin1(text));
    content->setData(QString::fromLatin1(secretHintFormat), QByteArray(secretHintValue));
    // The clipboard takes ownership of content, so it must not be deleted or used afterwards.
    clipboard->setMimeData(content, QClipboard::Clipboard);
}

bool SystemClipboard::holds(const QByteArray& text) const {
    QClipboard* clipboard = applicationClipboard();
    if (clipboard == nullptr)
        return false;
    const QMimeData* content = clipboard->mimeData(QClipboard::Clipboard);
    return content != nullptr && content->hasText() && content->text() == QString::fromLatin1(text);
}

void SystemClipboard::clear() {
    if (QClipboard* clipboard = applicationClipboard())
        clipboard->clear(QClipboard::Clipboard);
}

} // namespace velotrix
