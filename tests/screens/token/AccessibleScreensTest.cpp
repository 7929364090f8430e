// The screens as assistive technology sees them, through Qt's accessibility interface: every
// control of the password screen, the change-password screen and the code screen has a name
// and a role, fields are named by their labels, soft keys are buttons with their captions,
// the code and host code are readable, and no typed password can be read, masked or shown.
#include "TokenScreenSupport.h"
#include "screens/ResultView.h"
#include "screens/token/ChangePasswordView.h"
#include "screens/token/EnterParametersView.h"
#include "shell/SoftKeyBar.h"
#include "ui/ControlIdentity.h"
#include "ui/RevealToggle.h"

#include <QAccessible>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace velotrix {
namespace {

using test::ScreenDriver;

// A snapshot of one accessible node. The texts are copies and stay valid, but the widget pointer
// is good only while the screen exists; it is null for nodes that do not stand for a widget.
struct Node {
    QAccessible::Role role;
    QString name;
    QString readable; // every text it gives, joined
    QWidget* widget;
};

// Gathers what a screen reader could get from one node. The separator keeps the end of one text
// and the start of the next from forming a match that no single text contains.
QString readableTexts(QAccessibleInterface& node) {
    QString all;
    for (const QAccessible::Text kind :
         {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help}) {
        all += node.text(kind) + u'|';
    }
    // Editable controls also give their content through the text interface, apart from the four
    // texts above. Asking for 64 characters more than the reported count would bring out text that
    // the count leaves out.
    if (QAccessibleTextInterface* text = node.textInterface())
        all += text->text(0, text->characterCount() + 64);
    return all;
}

// The accessible tree below the screen, depth first, visible nodes only.
void walk(QAccessibleInterface* node, std::vector<Node>& into) {
    for (int index = 0; index < node->childCount(); ++index) {
        QAccessibleInterface* child = node->child(index);
        // Skipping an invisible node skips everything below it as well, because the walk goes down
        // only from nodes it has recorded.
        if (child == nullptr || child->state().invisible)
            continue;
        // The parent is recorded before its children, which gives the depth-first order.
        into.push_back({child->role(), child->text(QAccessible::Name), readableTexts(*child),
                        qobject_cast<QWidget*>(child->object())});
        walk(child, into);
    }
}

// The screen itself is the root and is not in the result; only what lies below it is.
std::vector<Node> treeOf(ScreenBase& screen) {
    std::vector<Node> nodes;
    walk(QAccessible::queryAccessibleInterface(&screen), nodes);
    return nodes;
}

// A control is what the screen made for the user: a widget with a control identifier, or a
// soft key.
bool isControl(const Node& node) {
    // The null check must come first, since controlIdOf takes a reference. Soft keys are
    // recognised by their type, so they count even without a control identifier.
    return node.widget != nullptr &&
           (controlIdOf(*node.widget) >= 0 || qobject_cast<QPushButton*>(node.widget) != nullptr);
}

// Client is the role Qt gives a plain widget that has not said what it is, so it counts as no role
// here.
void expectEveryControlNamedWithARole(const std::vector<Node>& nodes) {
    int controls = 0;
    for (const Node& node : nodes) {
        if (!isControl(node))
            continue;
        ++controls;
        SCOPED_TRACE(node.widget->objectName().toStdString());
        EXPECT_FALSE(node.name.trimmed().isEmpty());
        EXPECT_NE(node.role, QAccessible::Client);
        EXPECT_NE(node.role, QAccessible::NoRole);
    }
    // Without this an empty tree, or one with no control in it, would pass the loop unnoticed.
    EXPECT_GT(controls, 0);
}

// The result points into the given vector, so it is valid only as long as that vector lives and is
// not changed. Null means that the widget has no visible node in the tree.
const Node* nodeOf(const std::vector<Node>& nodes, const QWidget* widget) {
    for (const Node& node : nodes) {
        if (node.widget == widget)
            return &node;
    }
    return nullptr;
}

// A position without a key is skipped. A key that exists must be in the tree, so a hidden key
// fails here.
void expectSoftKeysAreButtonsWithTheirCaptions(ScreenBase& screen, const std::vector<Node>& nodes) {
    for (int index = 0; index < softKeysShown; ++index) {
        QPushButton* key = screen.softKeyBar()->softKey(index);
        if (key == nullptr)
            continue;
        const Node* node = nodeOf(nodes, key);
        ASSERT_NE(node, nullptr) << index;
        EXPECT_EQ(node->role, QAccessible::Button);
        EXPECT_EQ(node->name, key->text());
    }
}

// The secret must not be empty, because every string contains the empty string and each node would
// then fail.
void expectNothingReads(const std::vector<Node>& nodes, const QString& secret) {
    for (const Node& node : nodes)
        EXPECT_FALSE(node.readable.contains(secret)) << node.readable.toStdString();
}

class AccessibleScreensTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fixture.ready()) << fixture.problem().toStdString(); }

    Application& app() { return fixture.app(); }
    QString labelText(LabelKey key) { return app().catalogue().label(key).text; }

    // The token is activated because these screens work on its password. Declared before the
    // driver, the fixture is destroyed after it.
    test::AppFixture fixture{{.activatedToken = true}};
    ScreenDriver driver;
};

TEST_F(AccessibleScreensTest, ThePasswordScreenNamesItsFieldAndNeverReadsThePassword) {
    const QString password = fixture.token().password;
    // Both live outside the step because fieldNode points into nodes.
    std::vector<Node> nodes;
    const Node* fieldNode = nullptr;
    driver.expect(ScreenId::EnterParametersView, [&](ScreenBase& screen) {
        QWidget* field =
            ScreenDriver::control<QWidget>(screen, enterparameterscontrol::passwordField);
        // The password is typed before the tree is read; with an empty field the check that
        // nothing reads it would prove nothing.
        QTest::keyClicks(field, password);
        nodes = treeOf(screen);
        expectEveryControlNamedWithARole(nodes);
        expectSoftKeysAreButtonsWithTheirCaptions(screen, nodes);
        fieldNode = nodeOf(nodes, field);
        ASSERT_NE(fieldNode, nullptr);
        EXPECT_EQ(fieldNode->role, QAccessible::EditableText);
        // The field takes its name from the section title next to it, so the expected text comes
        // from the catalogue and not from a literal.
        EXPECT_EQ(fieldNode->name,
                  labelText(LabelKey::EnterParametersViewLabelPasswordSectionTitle));
        expectNothingReads(nodes, password);
        ScreenDriver::pressSoftKey(screen, 0);
    });
    EnterParametersView view(app(), EnterMode::Otp);
    EXPECT_EQ(view.exec(), endcode::left);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
}

TEST_F(AccessibleScreensTest, TheChangePasswordScreenKeepsBothPasswordsUnreadableWhenShown) {
    const QString oldPassword = fixture.token().password;
    const QString newPassword = QStringLiteral("4711-new-pass");
    driver.expect(ScreenId::ChangePasswordView, [&](ScreenBase& screen) {
        namespace id = changepasswordcontrol;
        QTest::keyClicks(ScreenDriver::control<QWidget>(screen, id::oldField), oldPassword);
        QTest::keyClicks(ScreenDriver::control<QWidget>(screen, id::newField), newPassword);
        auto* reveal = ScreenDriver::control<RevealToggle>(screen, id::newReveal);
        ASSERT_NE(reveal, nullptr);
        // Masked comes first, then shown. Revealing the password changes what is drawn, but must
        // not change what the accessibility interface gives out.
        for (const bool shown : {false, true}) {
            SCOPED_TRACE(shown ? "shown" : "masked");
            reveal->setRevealed(shown);
            // The tree is read anew in each round, since a node list keeps the texts of the moment
            // it was made.
            const std::vector<Node> nodes = treeOf(screen);
            expectEveryControlNamedWithARole(nodes);
            expectNothingReads(nodes, oldPassword);
            expectNothingReads(nodes, newPassword);
            const Node* newField =
                nodeOf(nodes, ScreenDriver::control<QWidget>(screen, id::newField));
            ASSERT_NE(newField, nullptr);
            EXPECT_EQ(newField->name,
                      labelText(LabelKey::ChangePasswordViewLabelNewPasswordSectionTitle));
        }
        ScreenDriver::pressSoftKey(screen, 0);
    });
    ChangePasswordView view(app());
    EXPECT_EQ(view.exec(), endcode::left);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
}

TEST_F(AccessibleScreensTest, TheCodeScreenReadsItsCodeAndHostCode) {
    // Includes a host code with its own label, so the screen shows both pairs of label and value.
    MessageContent content;
    content.title = QStringLiteral("One-Time Password");
    content.label = QStringLiteral("Your one-time password:");
    content.value = QStringLiteral("482913");
    content.hostCodeLabel = QStringLiteral("Host code:");
    content.hostCodeValue = QStringLiteral("5521");
    content.softKeys = SoftKeySet::Done;
    driver.expect(ScreenId::ResultView, [&](ScreenBase& screen) {
        const std::vector<Node> nodes = treeOf(screen);
        expectEveryControlNamedWithARole(nodes);
        expectSoftKeysAreButtonsWithTheirCaptions(screen, nodes);
        // The starred members are optional and were filled above, so they can be read without a
        // check.
        for (const QString& shown : {*content.label, *content.value, *content.hostCodeLabel,
                                     content.hostCodeValue, content.title}) {
            SCOPED_TRACE(shown.toStdString());
            // One and the same node must have both the exact text as its name and a role for
            // reading; a text found only in a description would not do. Heading is allowed beside
            // StaticText.
            const bool read = std::any_of(nodes.begin(), nodes.end(), [&](const Node& node) {
                return node.name == shown &&
                       (node.role == QAccessible::StaticText || node.role == QAccessible::Heading);
            });
            EXPECT_TRUE(read);
        }
        ScreenDriver::pressSoftKey(screen, 0);
    });
    // Blocks until the step presses the left key; with the Done soft keys that press gives the end
    // code done.
    EXPECT_EQ(showMessage(app().screenEnvironment(), content), endcode::done);
    EXPECT_TRUE(driver.failures().isEmpty()) << driver.failures().join(u'\n').toStdString();
}

} // namespace
} // namespace velotrix
