// For the start-up benchmark: with the environment variable VELOTRIX_EXIT_AFTER_FIRST_PAINT
// set, the process ends (exit code 0) as soon as the first paint of any window has been
// handled, so that a timer outside measures process start to first painted screen.
#pragma once

#include <QObject>

namespace velotrix {

class FirstPaintExit : public QObject {
public:
    // Watches every object of the application when the variable is set; does nothing
    // otherwise. Needs a QCoreApplication.
    FirstPaintExit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_seen = false;
};

} // namespace velotrix
