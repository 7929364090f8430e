// The focus an input screen gives its first field by itself: once, half a second after the
// screen is laid out, so that the soft input panel the focus opens comes up over the finished
// screen. The screen stops it as soon as the user acts or the screen ends, so that it never
// takes the focus from a screen opened over this one.
#pragma once

#include <QTimer>
#include <functional>

namespace velotrix {

class FirstFieldFocus {
public:
    static constexpr int delayMilliseconds = 500;

    // focusFirst gives the focus to the screen's first field; it runs on screen's thread and
    // never after screen is gone.
    FirstFieldFocus(QObject& screen, std::function<void()> focusFirst);

    void start() { m_timer.start(); }
    void stop() { m_timer.stop(); }
    bool isActive() const { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace velotrix
