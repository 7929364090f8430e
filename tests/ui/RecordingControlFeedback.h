// Counts the beeps and soft input panel requests of the controls while it is installed.
#pragma once

#include "ui/ControlFeedback.h"

namespace velotrix {

class RecordingControlFeedback : public ControlFeedback {
public:
    RecordingControlFeedback() : m_previous(installControlFeedback(this)) {}
    ~RecordingControlFeedback() override { installControlFeedback(m_previous); }
    RecordingControlFeedback(const RecordingControlFeedback&) = delete;
    RecordingControlFeedback& operator=(const RecordingControlFeedback&) = delete;

    void beep() override { ++beeps; }
    void showSoftInputPanel() override { ++softInputPanels; }

    int beeps = 0;
    int softInputPanels = 0;

private:
    ControlFeedback* m_previous;
};

} // namespace velotrix
