// What the controls ask of the platform beyond drawing: the system sound of a refused
// character and the soft input panel of a focused text field. One process-wide instance, so
// that tests can record the requests behind the same interface.
#pragma once

namespace velotrix {

class ControlFeedback {
public:
    virtual ~ControlFeedback() = default;
    // The default system sound.
    virtual void beep();
    // Shows the platform's on-screen keyboard, where it has one.
    virtual void showSoftInputPanel();
};

// The installed feedback; the system one unless another is installed.
ControlFeedback& controlFeedback();

// Installs feedback (not owned; it must stay alive while installed); nullptr restores the
// system one. Returns the one installed before, nullptr for the system one.
ControlFeedback* installControlFeedback(ControlFeedback* feedback);

} // namespace velotrix
