/*
 * Draws the entries of a choice list and reports taps on them. drawState cuts the background from
 * the stored screen picture at the current geometry, so it has to run again after
 * setSourceBackground or a move. A press sets m_pressed, and the matching release emits tapped.
 */
#include "ui/ChoiceEntry.h"

#include "ui/ControlIdentity.h"
#include "ui/FocusFrame.h"
#include "ui/Pictures.h"

#include <QApplication>
#include <QMouseEvent>

namespace velotrix {

ChoiceEntry::ChoiceEntry(const QString& text, QRect rect, QWidget* parent, int controlId,
                         const StyleCache& styles, Rgb borderColor)
    : StaticText(text, rect, parent, controlId), m_borderColor(borderColor),
      m_focusFrame(new FocusFrame(*this)) {
    setCaptionStyle(captionStyleOf(styles, StyleSlot::Menu));
}

void ChoiceEntry::setSourceBackground(const QImage& screenBackground) {
    m_sourceBackground = screenBackground;
}

void ChoiceEntry::drawState(bool selected) {
    m_selected = selected;
    setBackground(buildChoiceBackground(m_sourceBackground, geometry(), selected, m_borderColor));
    m_focusFrame->setColors(toQColor(m_borderColor),
                            buildControlBackground(m_sourceBackground, geometry()));
    setFocusPolicy(selected ? Qt::TabFocus : Qt::NoFocus);
    // The cast gives null when nothing or another kind of widget has the focus, so selecting an
    // entry takes the focus only from a sibling entry.
    const auto* focused = qobject_cast<const ChoiceEntry*>(QApplication::focusWidget());
    if (selected && focused != nullptr && focused != this &&
        focused->parentWidget() == parentWidget()) {
        setFocus(Qt::OtherFocusReason);
    }
}

void ChoiceEntry::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ChoiceEntry::mouseReleaseEvent(QMouseEvent* event) {
    // Dragging off the entry before letting go cancels the tap, as does pressing another button,
    // which clears m_pressed.
    const bool tap = m_pressed && event->button() == Qt::LeftButton &&
                     rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (tap) {
        emit tapped(controlIdOf(*this));
    }
}

void drawChoiceStates(std::span<ChoiceEntry* const> entries, int selected) {
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (entries[index] != nullptr) {
            // An index outside the list, such as -1, draws every entry unselected.
            entries[index]->drawState(static_cast<int>(index) == selected);
        }
    }
}

} // namespace velotrix
