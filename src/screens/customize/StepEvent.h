// The queued step of a customization download: the download screen posts it to itself so each
// step runs from the event loop, after the screen has painted.
#pragma once

#include <QEvent>

class QObject;

namespace velotrix {

inline const QEvent::Type downloadStepEventType = static_cast<QEvent::Type>(QEvent::User + 102);

class DownloadStepEvent : public QEvent {
public:
    DownloadStepEvent(int step, int index)
        : QEvent(downloadStepEventType), m_step(step), m_index(index) {}

    int step() const { return m_step; }
    int index() const { return m_index; }

private:
    int m_step;
    int m_index;
};

// Queues a step event for receiver; it is delivered by the event loop, never at once.
void postDownloadStep(QObject& receiver, int step, int index);

} // namespace velotrix
