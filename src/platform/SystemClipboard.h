// The real clipboard: the application's QClipboard (Qt Gui). Without a QGuiApplication the
// clipboard cannot be used and nothing is copied.
#pragma once

#include "platform/Clipboard.h"

namespace velotrix {

class SystemClipboard final : public Clipboard {
protected:
    void place(const QByteArray& text) override;
};

} // namespace velotrix
