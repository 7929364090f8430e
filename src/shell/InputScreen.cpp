/*
 * Ties the focus timer, the stacks of rows and the soft-key commands of an input screen together.
 * The layout starts the timer; Next, finish(), focusFirstField() and done() stop it, so it cannot
 * move the focus afterwards. The first finish() decides the end code, and later commands are
 * dropped.
 */
#include "shell/InputScreen.h"

namespace velotrix {

InputScreen::InputScreen(ScreenId id, const ScreenEnvironment& env, InputEndCodes endCodes,
                         QWidget* parent)
    : ScreenBase(id, env, parent), m_endCodes(endCodes),
      m_focus(*this, [this] { focusFirstField(); }) {}

// The stacks go before the controls they hold, which the client area deletes.
InputScreen::~InputScreen() = default;

void InputScreen::done(int code) {
    m_focus.stop();
    ScreenBase::done(code);
}

void InputScreen::layoutScreen() {
    layoutInputs();
    m_focus.start();
}

InputRows& InputScreen::addInputRows(const QWidget& above, int revealGap) {
    m_rows.push_back(std::make_unique<InputRows>(*this, above, revealGap));
    return *m_rows.back();
}

void InputScreen::relayoutScreen() {
    for (const auto& rows : m_rows) {
        rows->place();
    }
}

void InputScreen::focusFirstField() {
    m_focus.stop();
    if (QWidget* field = firstField()) {
        field->setFocus(Qt::OtherFocusReason);
    }
}

void InputScreen::finish(int code) {
    m_focus.stop();
    if (m_finished || m_closedBySystem) {
        return;
    }
    // Set before endScreen(), so a command that arrives while the screen is ending is already
    // ignored.
    m_finished = true;
    endScreen(code);
}

bool InputScreen::noteNestedEnd(int endCode) {
    // Once set, the flag stays: a later nested screen that ends normally does not clear it, and
    // finish() then only stops the timer.
    m_closedBySystem = m_closedBySystem || endCode == endcode::closed;
    return endCode != endcode::closed;
}

void InputScreen::handleCommand(int commandId) {
    if (m_finished) {
        return;
    }
    switch (commandId) {
    case command::next:
        m_focus.stop();
        next();
        break;
    case command::back:
        if (m_endCodes.back) {
            finish(*m_endCodes.back);
        }
        break;
    case command::exit:
        if (m_endCodes.exit) {
            finish(*m_endCodes.exit);
        }
        break;
    default:
        break;
    }
}

} // namespace velotrix
