// For the start-up benchmark: with the environment variable VELOTRIX_EXIT_AFTER_FIRST_PAINT
// set, the process ends (exit code 0) as soon as the first paint that counts has been handled,
// so that a timer outside measures process start to the first screen a user sees.
#pragma once

#include <QObject>
#include <functional>

namespace velotrix {

class FirstPaintExit : public QObject {
public:
    // Whether a paint of this object is the end point (a program whose first window only leads
    // to the one the user sees leaves that window out).
    using EndPoint = std::function<bool(const QObject& painted)>;

    // Watches every object of the application when the variable is set; does nothing
    // otherwise. Without endPoint the first paint of anything counts. Needs a
    // QCoreApplication.
    explicit FirstPaintExit(EndPoint endPoint = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EndPoint m_endPoint;
    bool m_seen = false;
};

} // namespace velotrix
