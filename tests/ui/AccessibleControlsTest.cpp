/*
 * Checks what assistive tools get from the controls by asking Qt for each widget's accessible
 * interface and reading its role, texts, states and actions. Each test builds real controls on the
 * fixture's screen, drives them by key clicks, setters or accessible presses, and then queries the
 * interface. Presses are delivered later through the event loop, so those tests must let it run
 * before they count taps. The password test reads all the text sources it knows, in masked and
 * shown states, to prove that none gives the secret away.
 */
#include "ui/AccessibleControls.h"

#include "custom/CustomCatalog.h"
#include "ui/ChoiceEntry.h"
#include "ui/ControlIdentity.h"
#include "ui/InputField.h"
#include "ui/RevealToggle.h"
#include "ui/StaticText.h"
#include "ui/StyleCache.h"
#include "ui/TitleBar.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace velotrix {
namespace {

// Qt creates the interface on the first call and keeps it for the widget's lifetime, so later
// calls return the same object. Qt owns it; callers must not delete it.
QAccessibleInterface* accessible(QWidget& widget) {
    return QAccessible::queryAccessibleInterface(&widget);
}

// Every text an assistive tool can read from the interface, joined.
QString everythingReadable(QAccessibleInterface& control) {
    // The bars between the pieces keep the end of one text and the start of the next from forming
    // a match that no single source contains.
    QString all;
    for (const QAccessible::Text kind :
         {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help,
          QAccessible::Accelerator}) {
        all += control.text(kind) + u'|';
    }
    if (QAccessibleTextInterface* text = control.textInterface()) {
        // textAtOffset has to be given places for the line's bounds; only its text matters here.
        int start = 0;
        int end = 0;
        all += text->text(0, 1000) + u'|' +
               text->textAtOffset(0, QAccessible::LineBoundary, &start, &end) + u'|';
    }
    if (QAccessibleValueInterface* value = control.valueInterface())
        all += value->currentValue().toString();
    return all;
}

class AccessibleControlsTest : public testing::Test {
protected:
    AccessibleControlsTest() : styles(catalogue) {
        styles.createFonts(240);
        screen.resize(240, 320);
    }

    // The order of these members matters: styles is constructed from catalogue, so catalogue comes
    // first. Controls made inside a test are destroyed before screen, their parent, which
    // therefore never tries to delete an object on the stack.
    CustomCatalog catalogue;
    StyleCache styles;
    QWidget screen;
};

TEST_F(AccessibleControlsTest, TextsAreReadAsTheirCaptionWithTheirRole) {
    StaticText label(QStringLiteral("Serial number"), QRect(0, 30, 200, 20), &screen, 1001);
    TitleBar title(QStringLiteral("One-Time Password"), QRect(0, 0, 240, 28), &screen, styles);
    struct Case {
        QWidget* control;
        QAccessible::Role role;
        QString name;
    };
    for (const Case& c :
         {Case{&label, QAccessible::StaticText, QStringLiteral("Serial number")},
          Case{&title, QAccessible::Heading, QStringLiteral("One-Time Password")}}) {
        QAccessibleInterface* control = accessible(*c.control);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->role(), c.role);
        EXPECT_EQ(control->text(QAccessible::Name), c.name);
    }
    // A caption that changes is read as it is now.
    label.setText(QStringLiteral("Activation code"));
    EXPECT_EQ(accessible(label)->text(QAccessible::Name), QStringLiteral("Activation code"));
}

TEST_F(AccessibleControlsTest, ChoiceEntriesSaySelectedAndPressLikeATap) {
    ChoiceEntry first(QStringLiteral("Offline"), QRect(0, 40, 200, 20), &screen, 1101, styles,
                      makeRgb(0, 0, 0));
    ChoiceEntry second(QStringLiteral("Online"), QRect(0, 70, 200, 20), &screen, 1102, styles,
                       makeRgb(0, 0, 0));
    // One entry is drawn selected and the other not, so the checks below can tell a real state
    // from a fixed answer.
    first.drawState(true);
    second.drawState(false);
    screen.show();

    QAccessibleInterface* one = accessible(first);
    QAccessibleInterface* two = accessible(second);
    EXPECT_EQ(one->role(), QAccessible::ListItem);
    EXPECT_EQ(one->text(QAccessible::Name), QStringLiteral("Offline"));
    EXPECT_TRUE(one->state().selected);
    EXPECT_FALSE(two->state().selected);
    EXPECT_TRUE(two->state().selectable);

    QSignalSpy taps(&second, &ChoiceEntry::tapped);
    ASSERT_NE(two->actionInterface(), nullptr);
    EXPECT_TRUE(
        two->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // The press answers first: a tap may open a screen with an event loop of its own, which
    // would keep the assistive tool waiting for its answer until that screen ends.
    two->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // No tap may have arrived by the time doAction returns; wait then runs the event loop for up
    // to a second until the signal comes.
    EXPECT_EQ(taps.size(), 0);
    ASSERT_TRUE(taps.wait(1000));
    ASSERT_EQ(taps.size(), 1);
    // The signal's argument is the control number given to the constructor, which shows that the
    // right entry was tapped.
    EXPECT_EQ(taps.front().front().toInt(), 1102);
}

// Both presses are made while the entries exist and are visible. One entry is then hidden and the
// other deleted before the event loop has had a chance to deliver either tap.
TEST_F(AccessibleControlsTest, APressIsDroppedWhenItsEntryIsHiddenOrGoneBeforeItsTap) {
    auto hidden = std::make_unique<ChoiceEntry>(QStringLiteral("Offline"), QRect(0, 40, 200, 20),
                                                &screen, 1101, styles, makeRgb(0, 0, 0));
    auto gone = std::make_unique<ChoiceEntry>(QStringLiteral("Online"), QRect(0, 70, 200, 20),
                                              &screen, 1102, styles, makeRgb(0, 0, 0));
    screen.show();
    QSignalSpy hiddenTaps(hidden.get(), &ChoiceEntry::tapped);
    int goneTaps = 0;
    // The counter and the connection's context both outlive the deleted entry, so a late tap would
    // still be counted without touching it.
    QObject::connect(gone.get(), &ChoiceEntry::tapped, &screen, [&goneTaps] { ++goneTaps; });
    for (ChoiceEntry* entry : {hidden.get(), gone.get()})
        accessible(*entry)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    hidden->hide();
    gone.reset();
    QCoreApplication::processEvents();
    // A second pass also runs events that handling the first ones may have posted.
    QCoreApplication::processEvents();
    EXPECT_EQ(hiddenTaps.size(), 0);
    EXPECT_EQ(goneTaps, 0);
}

TEST_F(AccessibleControlsTest, AFieldIsEditableTextNamedByItsLabelWithItsText) {
    InputField field(QRect(0, 50, 200, 24), &screen, 1002, styles);
    field.setAccessibleName(QStringLiteral("Serial number"));
    QTest::keyClicks(&field, QStringLiteral("1234567"));

    QAccessibleInterface* control = accessible(field);
    EXPECT_EQ(control->role(), QAccessible::EditableText);
    EXPECT_EQ(control->text(QAccessible::Name), QStringLiteral("Serial number"));
    EXPECT_EQ(control->text(QAccessible::Value), QStringLiteral("1234567"));
    ASSERT_NE(control->textInterface(), nullptr);
    EXPECT_EQ(control->textInterface()->characterCount(), 7);
    // The end offset is exclusive: offsets 2, 3 and 4 of "1234567" are "345".
    EXPECT_EQ(control->textInterface()->text(2, 5), QStringLiteral("345"));
    EXPECT_FALSE(control->state().passwordEdit);
}

// The interface is made at the first question, which a running screen reader may ask before
// the field is masked: the password stays unreadable in every order of events.
TEST_F(AccessibleControlsTest, APasswordIsNeverReadableMaskedOrShown) {
    const QString password = QStringLiteral("s3cret-PIN");
    // The four cases combine two choices: whether the interface already exists when masking
    // begins, and whether the masking is driven by a reveal switch or by setMasked directly.
    struct Case {
        const char* name;
        bool askedBeforeMasking;
        bool revealSwitch;
    };
    const Case cases[] = {
        {.name = "masked field", .askedBeforeMasking = false, .revealSwitch = false},
        {.name = "asked before it was masked", .askedBeforeMasking = true, .revealSwitch = false},
        {.name = "reveal switch", .askedBeforeMasking = false, .revealSwitch = true},
        {.name = "reveal switch, asked first", .askedBeforeMasking = true, .revealSwitch = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputField field(QRect(0, 50, 180, 24), &screen, 1003, styles);
        field.setAccessibleName(QStringLiteral("Password"));
        if (c.askedBeforeMasking) {
            // This first question creates the interface while the field is still plain, so the
            // same object must later notice that the field has become a password.
            ASSERT_NE(accessible(field), nullptr);
        }
        std::unique_ptr<RevealToggle> reveal;
        // This path never calls setMasked itself: the switch receives the field in its
        // constructor, and the same protection is expected from then on.
        if (c.revealSwitch)
            reveal = std::make_unique<RevealToggle>(field, QRect(200, 50, 24, 24), &screen, 1004);
        else
            field.setMasked(true);
        QTest::keyClicks(&field, password);
        // Without this check, an empty field would pass all the secrecy checks below for the wrong
        // reason.
        ASSERT_EQ(field.text(), password);

        QAccessibleInterface* control = accessible(field);
        // The round ends masked again, so both directions of the change are covered. control is
        // fetched once before the loop, as a screen reader would hold on to it.
        for (const bool shown : {false, true, false}) {
            if (reveal)
                reveal->setRevealed(shown);
            else
                field.setMasked(!shown);
            SCOPED_TRACE(shown ? "shown" : "masked");
            EXPECT_EQ(control->text(QAccessible::Name), QStringLiteral("Password"));
            EXPECT_TRUE(control->state().passwordEdit);
            // The field holds ten characters, yet reports none, so even the length of the password
            // stays hidden, also while it is shown on screen.
            EXPECT_EQ(control->textInterface()->characterCount(), 0);
            const QString readable = everythingReadable(*control);
            // Searching for just the beginning of the password also catches a text that has been
            // cut short.
            EXPECT_FALSE(readable.contains(QStringLiteral("s3cret"))) << readable.toStdString();
        }
    }
}

TEST_F(AccessibleControlsTest, TheRevealSwitchIsANamedButton) {
    InputField field(QRect(0, 50, 180, 24), &screen, 1003, styles);
    RevealToggle reveal(field, QRect(200, 50, 24, 24), &screen, 1004);
    QAccessibleInterface* control = accessible(reveal);
    EXPECT_EQ(control->text(QAccessible::Name), QString::fromLatin1(revealSwitchName));
    // Either role is accepted, as both announce something to press; the checkable state below is
    // what tells the user that it can be on or off.
    EXPECT_TRUE(control->role() == QAccessible::CheckBox || control->role() == QAccessible::Button)
        << control->role();
    EXPECT_TRUE(control->state().checkable);
}

} // namespace
} // namespace velotrix
