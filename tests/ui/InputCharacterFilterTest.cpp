/*
 * Checks which characters a digits-only input lets through: one at a time, as a whole text, and as
 * text that an input method commits. The bool passed to the filter functions means that any
 * character is allowed, and with it set nothing is refused. The last suite checks the characters a
 * key press stands for, from its key, modifiers and text. The two halves share control codes:
 * Ctrl+C gives 3, which a digits-only input passes, while Ctrl+A gives 1, which it refuses.
 */
#include "ui/InputCharacterFilter.h"

#include <gtest/gtest.h>
#include <ostream>

namespace velotrix {
namespace {

TEST(InputCharacterFilter, DigitsOnlyPassesDigitsAndTheEditingCodesAndRefusesTheRest) {
    for (char16_t c = 0; c < 128; ++c) {
        const bool digit = c >= u'0' && c <= u'9';
        // In ASCII order these are Ctrl+C, Backspace, Tab, line feed, carriage return, Ctrl+V and
        // Escape. Other control codes must be refused, for example 24, which is Ctrl+X.
        const bool editing = c == 3 || c == 8 || c == 9 || c == 10 || c == 13 || c == 22 || c == 27;
        EXPECT_EQ(filterTypedCharacter(c, false),
                  digit || editing ? CharacterVerdict::Pass : CharacterVerdict::RefuseWithBeep)
            << "character " << int{c};
        EXPECT_EQ(filterTypedCharacter(c, true), CharacterVerdict::Pass) << "character " << int{c};
    }
    // U+0663 is the Arabic-Indic digit three. Unicode classes it as a digit, so a filter built on
    // QChar::isDigit would wrongly pass it.
    EXPECT_EQ(filterTypedCharacter(u'\u0663', false), CharacterVerdict::RefuseWithBeep)
        << "only the ASCII digits count";
}

TEST(InputCharacterFilter, AWholeTextPassesOnlyWhenEveryCharacterDoes) {
    EXPECT_EQ(filterTypedCharacters(QStringLiteral("123"), false), CharacterVerdict::Pass);
    EXPECT_EQ(filterTypedCharacters(QStringLiteral("1a3"), false),
              CharacterVerdict::RefuseWithBeep);
    // An empty text has no character to refuse, so it passes.
    EXPECT_EQ(filterTypedCharacters(QString(), false), CharacterVerdict::Pass);
    EXPECT_EQ(filterTypedCharacters(QStringLiteral("1a3"), true), CharacterVerdict::Pass);
}

TEST(InputCharacterFilter, CommittedTextKeepsWhatPassesAndTellsWhetherAnythingWasDropped) {
    struct Case {
        QString committed;
        bool anyCharacters;
        QString kept;
        // Needed beside kept, because an empty result is ambiguous: "ab" leaves nothing and counts
        // as refused, while an empty commit leaves nothing and does not. One dropped character is
        // enough to set it, so "3a4" keeps "34" and still reports a refusal.
        bool refused;
    };
    const Case cases[] = {
        {.committed = QStringLiteral("ab"),
         .anyCharacters = false,
         .kept = QString(),
         .refused = true},
        {.committed = QStringLiteral("3a4"),
         .anyCharacters = false,
         .kept = QStringLiteral("34"),
         .refused = true},
        {.committed = QStringLiteral("0815"),
         .anyCharacters = false,
         .kept = QStringLiteral("0815"),
         .refused = false},
        {.committed = QStringLiteral("\u0663"),
         .anyCharacters = false,
         .kept = QString(),
         .refused = true},
        {.committed = QString(), .anyCharacters = false, .kept = QString(), .refused = false},
        {.committed = QStringLiteral("a b"),
         .anyCharacters = true,
         .kept = QStringLiteral("a b"),
         .refused = false},
    };
    for (const Case& c : cases) {
        const CommittedText filtered = filterCommittedText(c.committed, c.anyCharacters);
        EXPECT_EQ(filtered.kept, c.kept) << c.committed.toStdString();
        EXPECT_EQ(filtered.refused, c.refused) << c.committed.toStdString();
    }
}

struct KeyCase {
    // Becomes part of the test name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    QString typed;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.name;
}

class TypedCharactersTest : public testing::TestWithParam<KeyCase> {};

TEST_P(TypedCharactersTest, AreTheTextOrTheControlCodeOfTheKey) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(typedCharacters(c.key, c.modifiers, c.text), c.typed);
}

// CtrlV and Tab carry no text and CtrlC carries "c", so their codes have to come from the key: C
// is the third letter and gives 3, V the 22nd and gives 0x16. Delete and Alt+F do carry text but
// must yield nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, TypedCharactersTest,
    testing::Values(
        KeyCase{"Letter", Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), QStringLiteral("a")},
        KeyCase{"ShiftedLetter", Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"),
                QStringLiteral("A")},
        KeyCase{"Digit", Qt::Key_7, Qt::NoModifier, QStringLiteral("7"), QStringLiteral("7")},
        KeyCase{"CtrlC", Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"),
                QStringLiteral("\x03")},
        KeyCase{"CtrlV", Qt::Key_V, Qt::ControlModifier, QString(), QStringLiteral("\x16")},
        KeyCase{"CtrlA", Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"),
                QStringLiteral("\x01")},
        KeyCase{"Backspace", Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\x08"),
                QStringLiteral("\x08")},
        KeyCase{"Tab", Qt::Key_Tab, Qt::NoModifier, QString(), QStringLiteral("\x09")},
        KeyCase{"Return", Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                QStringLiteral("\x0d")},
        KeyCase{"Enter", Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"),
                QStringLiteral("\x0d")},
        KeyCase{"Escape", Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"),
                QStringLiteral("\x1b")},
        KeyCase{"Arrow", Qt::Key_Left, Qt::NoModifier, QString(), QString()},
        KeyCase{"Delete", Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"), QString()},
        KeyCase{"AltLetter", Qt::Key_F, Qt::AltModifier, QStringLiteral("f"), QString()}),
    [](const testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace velotrix
