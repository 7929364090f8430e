// One option of a choice screen: a static control in the DefaultSectionMenu style whose
// background is cut from the screen background, with a one-pixel frame in the catalogue's
// border colour when it is the selected entry. A tap reports the entry's identifier.
//
// The entries of a screen are one group for the keyboard, as radio buttons are: only the selected
// one is a Tab stop, and when the selection moves (the screen's arrow keys) while an entry has
// the focus, the focus moves with it. So the focused entry is always the one Next acts on; it
// shows the focus frame (FocusFrame.h) in the border colour.
#pragma once

#include "custom/LabelStyle.h"
#include "ui/StaticText.h"
#include "ui/StyleCache.h"

#include <span>

namespace velotrix {

class FocusFrame;

class ChoiceEntry : public StaticText {
    Q_OBJECT

public:
    // The style is read from styles now, so its fonts must exist.
    ChoiceEntry(const QString& text, QRect rect, QWidget* parent, int controlId,
                const StyleCache& styles, Rgb borderColor);

    // The screen's scaled background, in the parent's client coordinates.
    void setSourceBackground(const QImage& screenBackground);

    // Cuts the entry's background from the source background under its geometry, framed when
    // selected, and repaints. The selected entry becomes the group's Tab stop and takes the
    // focus from another entry of the screen that has it.
    void drawState(bool selected);
    bool isDrawnSelected() const { return m_selected; }

    const FocusFrame& focusFrame() const { return *m_focusFrame; }

signals:
    // A press and release inside the entry; the screen handles it as the command controlId.
    void tapped(int controlId);

protected:
    QRect textRect() const override { return choiceTextRect(rect()); }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_sourceBackground;
    Rgb m_borderColor;
    FocusFrame* m_focusFrame;
    bool m_selected = false;
    bool m_pressed = false;
};

// Draws each entry of a screen's list (null entries skipped) as selected or not.
void drawChoiceStates(std::span<ChoiceEntry* const> entries, int selected);

} // namespace velotrix
