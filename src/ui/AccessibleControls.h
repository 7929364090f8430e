// How assistive technology sees the custom controls through Qt's accessibility interface:
// static texts are read as their caption (a title bar as a heading), choice entries are list
// items that can be pressed and say which one is selected, and input fields are editable
// texts named by their label. A password field never gives its text, masked or shown: not as
// its value, not through the text interface.
#pragma once

#include <functional>

class QWidget;

namespace velotrix {

// Registers the controls' interfaces, once per process; every control calls it when made.
void useAccessibleControls();

// Marks a text field as holding a password, for good: it stays one while its text is shown.
void markAsPassword(QWidget& field);
bool isPasswordField(const QWidget& field);

// Runs the tap of an accessible press action once the action has returned: the tap may open
// a screen with its own event loop, and the assistive tool waits for the action's answer
// (as a push button's press clicks later). Dropped when the control is gone or hidden by then.
void tapAfterPress(QWidget& control, std::function<void()> tap);

// The accessible name of a password's reveal switch, which shows a picture and no text.
inline constexpr char revealSwitchName[] = "Show password";

} // namespace velotrix
