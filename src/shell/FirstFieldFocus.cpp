/*
 * Runs the callback from a single-shot timer, with the screen as the connection's context, so
 * destroying the screen disconnects it.
 */
#include "shell/FirstFieldFocus.h"

#include <utility>

namespace velotrix {

FirstFieldFocus::FirstFieldFocus(QObject& screen, std::function<void()> focusFirst) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMilliseconds);
    QObject::connect(&m_timer, &QTimer::timeout, &screen, std::move(focusFirst));
}

} // namespace velotrix
