#include "platform/FirstPaintExit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <cstdlib>
#include <utility>

namespace velotrix {

FirstPaintExit::FirstPaintExit(EndPoint endPoint) : m_endPoint(std::move(endPoint)) {
    if (qEnvironmentVariableIsSet("VELOTRIX_EXIT_AFTER_FIRST_PAINT")) {
        QCoreApplication::instance()->installEventFilter(this);
    }
}

bool FirstPaintExit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && !m_seen && (!m_endPoint || m_endPoint(*watched))) {
        m_seen = true;
        // After this paint (the whole window's, painted and shown in one pass) has been
        // handled; no clean-up, as a benchmark run needs none.
        QTimer::singleShot(0, [] { std::_Exit(0); });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velotrix
