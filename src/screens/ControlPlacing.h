// Placing a screen's controls again once the window's size has changed: the rectangle and the
// font of the new size; texts, colours, selections and focus stay as they are.
#pragma once

#include "ui/StyleCache.h"

#include <QFont>
#include <QRect>

class QWidget;

namespace velotrix {

class ChoiceEntry;
class ScreenBase;
class StaticText;

// A static text at rect in the slot's font of styles; its colour, alignment and wrapping stay.
void placeText(StaticText& control, QRect rect, const StyleCache& styles, StyleSlot slot);

// An input or time field at rect in font.
void placeField(QWidget& field, QRect rect, const QFont& font);

// A choice entry at rect in the menu font of the screen's style cache, cut again from the
// screen's background, framed as before.
void placeChoice(ChoiceEntry& entry, QRect rect, const ScreenBase& screen);

} // namespace velotrix
