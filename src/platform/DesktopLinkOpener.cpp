/*
 * Passes the URL to Qt's desktop services and returns their answer.
 */
#include "platform/DesktopLinkOpener.h"

#include <QDesktopServices>

namespace velotrix {

bool DesktopLinkOpener::open(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

} // namespace velotrix
