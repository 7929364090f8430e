// The labels and input fields of the screens, made the one way every screen shows them: over
// the piece of background under them, in the section styles of labels and text fields.
#pragma once

#include <QRect>
#include <QString>

namespace velotrix {

class StaticText;
class InputField;
class ScreenBase;

// A static text in the DefaultSectionLabel style, colour by its identifier's role.
StaticText* addLabelText(ScreenBase& screen, const QString& text, QRect rect, int controlId);

// An input field in the DefaultSectionTextField font over its own piece of the background,
// named for assistive technology by its label.
InputField* addInputField(ScreenBase& screen, QRect rect, int controlId, const StaticText& label);

} // namespace velotrix
