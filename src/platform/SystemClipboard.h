// The real clipboard: the application's QClipboard (Qt Gui). Without a QGuiApplication the
// clipboard cannot be used and nothing is copied. A code still on the clipboard when the
// object ends is taken off, before Qt could hand it to a clipboard manager at exit.
#pragma once

#include "platform/Clipboard.h"

namespace velotrix {

class SystemClipboard final : public Clipboard {
public:
    using Clipboard::Clipboard;
    ~SystemClipboard() override;

protected:
    void place(const QByteArray& text) override;
    bool holds(const QByteArray& text) const override;
    void clear() override;
};

} // namespace velotrix
