// The real link opener: the desktop's handler for the URL's scheme (Qt Gui), started without
// a shell and without waiting for it. It reports no handler when the desktop finds no program
// for the URL; a handler that starts and then fails is not waited for.
#pragma once

#include "platform/LinkOpener.h"

namespace velotrix {

class DesktopLinkOpener final : public LinkOpener {
protected:
    bool open(const QUrl& url) override;
};

} // namespace velotrix
