// The real link opener: the desktop's handler for the URL's scheme (Qt Gui), started without
// a shell and without waiting for it.
#pragma once

#include "platform/LinkOpener.h"

namespace velotrix {

class DesktopLinkOpener final : public LinkOpener {
protected:
    void open(const QUrl& url) override;
};

} // namespace velotrix
