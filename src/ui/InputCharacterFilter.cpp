/*
 * Decides which typed or committed characters reach a field. A key press is first turned into
 * characters by typedCharacters and then judged as a whole, while committed text is judged one
 * character at a time and keeps what passes. Both paths rest on filterTypedCharacter, so they
 * share one rule, and no state is held between calls.
 */
#include "ui/InputCharacterFilter.h"

namespace velotrix {

bool isAlwaysPassedCharacter(char16_t character) {
    switch (character) {
    case 3:  // Ctrl+C, copy
    case 8:  // backspace
    case 9:  // tab
    case 10: // line feed
    case 13: // carriage return
    case 22: // Ctrl+V, paste: pasted text is not filtered
    case 27: // escape
        return true;
    default:
        return false;
    }
}

CharacterVerdict filterTypedCharacter(char16_t character, bool anyCharacters) {
    if (isAlwaysPassedCharacter(character) || anyCharacters ||
        (character >= u'0' && character <= u'9')) {
        return CharacterVerdict::Pass;
    }
    return CharacterVerdict::RefuseWithBeep;
}

CharacterVerdict filterTypedCharacters(const QString& characters, bool anyCharacters) {
    // One refused character refuses the whole text, because a key press is either handled or
    // dropped, never split.
    for (const QChar character : characters) {
        if (filterTypedCharacter(character.unicode(), anyCharacters) ==
            CharacterVerdict::RefuseWithBeep) {
            return CharacterVerdict::RefuseWithBeep;
        }
    }
    return CharacterVerdict::Pass;
}

CommittedText filterCommittedText(const QString& committed, bool anyCharacters) {
    CommittedText filtered;
    // In a digits-only field "1a2" becomes "12" with refused set. Both halves of a surrogate pair
    // lie outside the digits, so a pair is dropped whole.
    for (const QChar character : committed) {
        if (filterTypedCharacter(character.unicode(), anyCharacters) == CharacterVerdict::Pass) {
            filtered.kept.append(character);
        } else {
            filtered.refused = true;
        }
    }
    return filtered;
}

QString typedCharacters(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier)) {
        return {};
    }
    // Ctrl+V gives 22 and passes everywhere, while Ctrl+X gives 24 and is refused in a digits-only
    // field.
    if ((modifiers & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z) {
        return QString(QChar(static_cast<char16_t>(key - Qt::Key_A + 1)));
    }
    switch (key) {
    case Qt::Key_Backspace:
        return QStringLiteral("\x08");
    case Qt::Key_Tab:
        return QStringLiteral("\x09");
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\x0d");
    case Qt::Key_Escape:
        return QStringLiteral("\x1b");
    default:
        break;
    }
    QString printable;
    for (const QChar character : text) {
        // Control codes in the event's text are dropped, so a Delete key that reports 127 types
        // nothing and still works in a digits-only field.
        if (character.isPrint()) {
            printable.append(character);
        }
    }
    return printable;
}

} // namespace velotrix
