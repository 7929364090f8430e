// The base of the screens that ask the user to type: stacks of labelled inputs (InputRows),
// the focus the first field gets by itself after the layout (FirstFieldFocus), and the soft
// keys' Next, Back and Exit with the screen's own end codes. A screen lays out its title, soft
// keys and rows in layoutInputs(), says which field comes first in firstField() and does its
// checks and work in next(); the rows are placed again when the client size changes.
#pragma once

#include "shell/FirstFieldFocus.h"
#include "shell/InputRows.h"
#include "shell/ScreenBase.h"

#include <memory>
#include <optional>
#include <vector>

namespace velotrix {

// What Back and Exit end the screen with; a command without a code does nothing.
struct InputEndCodes {
    std::optional<int> back = std::nullopt;
    std::optional<int> exit = std::nullopt;
};

class InputScreen : public ScreenBase {
    Q_OBJECT

public:
    InputScreen(ScreenId id, const ScreenEnvironment& env, InputEndCodes endCodes,
                QWidget* parent = nullptr);
    ~InputScreen() override;

    // The screen has ended by finish(), or is about to.
    bool finished() const { return m_finished; }

    // Every end, also the close chain's, stops the focus timer.
    void done(int code) override;

protected:
    // Title bar, soft keys and rows; the focus timer starts once it returns.
    virtual void layoutInputs() = 0;
    // Next: the screen's checks and its work. The focus timer is stopped.
    virtual void next() = 0;
    // The field the focus goes to by itself and after focusFirstField(); null: none.
    virtual QWidget* firstField() const = 0;

    // A new stack of inputs starting at the bottom edge of above (the title bar); the screen
    // keeps it, and places it again with the others after a change of the client size.
    InputRows& addInputRows(const QWidget& above, int revealGap = 0);

    // Stops the focus timer and focuses firstField().
    void focusFirstField();
    // Stops the focus timer and ends the screen with code, unless it has finished already or
    // a screen it opened was closed by the system: the close request that follows ends this
    // one with 5 and passes on down the stack.
    void finish(int code);
    // Notes how a screen this one opened ended; false when the system closed it (and this
    // screen with it).
    bool noteNestedEnd(int endCode);
    bool closedBySystem() const { return m_closedBySystem; }

    void layoutScreen() final;
    // Places every stack of inputs again; a screen with more to place calls this too.
    void relayoutScreen() override;
    // Next, and Back and Exit by the end codes; nothing once the screen has finished.
    void handleCommand(int commandId) override;

private:
    InputEndCodes m_endCodes;
    FirstFieldFocus m_focus;
    std::vector<std::unique_ptr<InputRows>> m_rows;
    bool m_finished = false;
    bool m_closedBySystem = false;
};

} // namespace velotrix
