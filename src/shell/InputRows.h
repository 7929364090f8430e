// The labelled inputs of an input screen, stacked below a control of the screen (its title
// bar): per input a label row over a field row (ui/FormRows.h), a password field optionally
// with a reveal switch at its right end. The stack keeps its controls; place() puts them again
// where they belong at the screen's current client width and font heights, with the fonts of
// the style cache, keeping their text, focus and reveal state.
#pragma once

#include <QString>
#include <vector>

class QWidget;

namespace velotrix {

class InputField;
class RevealToggle;
class ScreenBase;
class StaticText;

struct InputRowSpec {
    QString label;
    int labelId = 0;
    int fieldId = 0;
    int maxLength = -1; // characters; -1: no limit of the screen's own
    bool digitsOnly = false;
    bool masked = false; // a password: a mask character in place of each character
    // A switch at the field's right end that shows the masked text as typed; 0: none.
    int revealId = 0;
};

struct InputRow {
    StaticText* label = nullptr;
    InputField* field = nullptr;
    RevealToggle* reveal = nullptr;
};

class InputRows {
public:
    // Rows start at the bottom edge of above, a child of screen's client area; revealGap is
    // the space between a password field and its reveal switch. screen and above must
    // outlive the stack.
    InputRows(ScreenBase& screen, const QWidget& above, int revealGap = 0);
    // The reveal switches watch their fields' events: they go first, so that none looks at a
    // field that is being destroyed.
    ~InputRows();
    InputRows(const InputRows&) = delete;
    InputRows& operator=(const InputRows&) = delete;

    // Adds an input below the last one; its controls are visible children of the client area.
    const InputRow& add(const InputRowSpec& spec);
    // Every row again at the screen's client width and the current font heights.
    void place();
    void setVisible(bool visible);

    const std::vector<InputRow>& rows() const { return m_rows; }
    // The bottom edge of the last field, exclusive; the top of the stack when it is empty.
    int bottom() const;

private:
    int top() const;
    int labelHeight() const;
    int fieldHeight() const;

    ScreenBase& m_screen;
    const QWidget& m_above;
    int m_revealGap;
    std::vector<InputRow> m_rows;
};

} // namespace velotrix
