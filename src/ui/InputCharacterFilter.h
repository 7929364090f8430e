// Which typed characters an input field lets through. A typed character is what a key press
// types: its text, or the control code of Ctrl+letter and of the editing keys, so that the
// rule reads the same as on a terminal.
#pragma once

#include <QString>
#include <Qt>

namespace velotrix {

enum class CharacterVerdict { Pass, RefuseWithBeep };

// Ctrl+C (3), backspace (8), tab (9), line feed (10), carriage return (13), Ctrl+V (22) and
// escape (27): always passed, whatever the field accepts.
bool isAlwaysPassedCharacter(char16_t character);

// Pass when the field accepts any character, when the character is always passed, or when it
// is a digit "0" to "9"; otherwise refused with the system sound.
CharacterVerdict filterTypedCharacter(char16_t character, bool anyCharacters);

// All characters must pass; an empty text (a key that types nothing) passes.
CharacterVerdict filterTypedCharacters(const QString& characters, bool anyCharacters);

// Text that an input method (the soft input panel, a composing keyboard) commits into a field
// is filtered like typing, character by character: kept holds the characters that pass, in
// their order, and refused tells whether any was dropped (the field then beeps once).
struct CommittedText {
    QString kept;
    bool refused = false;
};
CommittedText filterCommittedText(const QString& committed, bool anyCharacters);

// The characters a key press types: Ctrl+A ... Ctrl+Z give the codes 1 ... 26, backspace 8,
// tab 9, Return and Enter 13, escape 27; otherwise the event's text. Empty for a key that types
// nothing (arrows, Delete, function keys) and for Alt or Meta combinations, which are commands
// rather than typing.
QString typedCharacters(int key, Qt::KeyboardModifiers modifiers, const QString& text);

} // namespace velotrix
