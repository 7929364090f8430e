#include "platform/FirstPaintExit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <cstdlib>

namespace velotrix {

FirstPaintExit::FirstPaintExit() {
    if (qEnvironmentVariableIsSet("VELOTRIX_EXIT_AFTER_FIRST_PAINT")) {
        QCoreApplication::instance()->installEventFilter(this);
    }
}

bool FirstPaintExit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && !m_seen) {
        m_seen = true;
        // After this paint has been handled; no clean-up, as a benchmark run needs none.
        QTimer::singleShot(0, [] { std::_Exit(0); });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velotrix
