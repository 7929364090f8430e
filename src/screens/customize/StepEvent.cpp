/*
 * Queues a download step as a Qt event.
 */
#include "screens/customize/StepEvent.h"

#include <QCoreApplication>

namespace velotrix {

void postDownloadStep(QObject& receiver, int step, int index) {
    // The event must come from the heap, since Qt's queue takes ownership and deletes it.
    QCoreApplication::postEvent(&receiver, new DownloadStepEvent(step, index));
}

} // namespace velotrix
