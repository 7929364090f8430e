#include "platform/DesktopLinkOpener.h"

#include <QDesktopServices>

namespace velotrix {

// Whether a handler could be started is deliberately not reported.
void DesktopLinkOpener::open(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

} // namespace velotrix
