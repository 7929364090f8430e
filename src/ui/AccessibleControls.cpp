/*
 * Lets assistive tools read and operate the application's own Qt controls. useAccessibleControls
 * installs a factory that picks a wrapper by the control's class, and the wrappers hold no copy of
 * its state but ask the control on each call. Input fields that are marked as passwords or have a
 * masking echo mode report no text, cursor or selection. A press on a choice entry is not run at
 * once but queued through tapAfterPress.
 */
#include "ui/AccessibleControls.h"

#include "ui/ChoiceEntry.h"
#include "ui/ControlIdentity.h"
#include "ui/InputField.h"
#include "ui/StaticText.h"
#include "ui/TitleBar.h"

#include <QAccessibleWidget>
#include <QMetaObject>
#include <QVariant>
#include <utility>

namespace velotrix {
namespace {

// The password mark is a dynamic property under this key, so it can be set on any QWidget and
// stays with it whatever its echo mode does later.
constexpr char passwordProperty[] = "velotrixPassword";

// A caption drawn by the control itself: its name is the caption, unless one was given.
class AccessibleStaticText : public QAccessibleWidget {
public:
    // The role comes from the caller because titles, plain texts and choice entries share this
    // class; state() also depends on it.
    AccessibleStaticText(StaticText* control, QAccessible::Role role)
        : QAccessibleWidget(control, role) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return caption();
        return QAccessibleWidget::text(kind);
    }

    // A row that shows no caption (a message screen's unused bottom row) says nothing, so it
    // is left out, as it is to the eye.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // Testing the role limits this to plain texts: a title or a choice entry with an empty
        // caption is not hidden here.
        if (role() == QAccessible::StaticText && caption().isEmpty() &&
            widget()->accessibleName().isEmpty())
            state.invisible = true;
        return state;
    }

private:
    // The cast relies on the constructor, which accepts nothing but a StaticText.
    const QString& caption() const { return static_cast<const StaticText*>(widget())->text(); }
};

// Adds selection state and a press action to the caption behaviour. The selected state follows
// what the entry draws, so a tool reports the same entry that the eye sees as chosen.
class AccessibleChoiceEntry : public AccessibleStaticText {
public:
    explicit AccessibleChoiceEntry(ChoiceEntry* entry)
        : AccessibleStaticText(entry, QAccessible::ListItem) {}

    QAccessible::State state() const override {
        QAccessible::State state = AccessibleStaticText::state();
        state.selectable = true;
        state.selected = entry()->isDrawnSelected();
        return state;
    }

    QStringList actionNames() const override {
        // Press is listed first, ahead of the actions the base class offers.
        return QStringList{pressAction()} + AccessibleStaticText::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == pressAction()) {
            // As a tap: the screen handles it as the entry's command.
            ChoiceEntry* tapped = entry();
            // The raw pointer may be captured because the queued call is tied to the entry and is
            // dropped if the entry is destroyed first.
            tapAfterPress(*tapped, [tapped] { emit tapped->tapped(controlIdOf(*tapped)); });
            return;
        }
        AccessibleStaticText::doAction(action);
    }

private:
    ChoiceEntry* entry() const { return static_cast<ChoiceEntry*>(widget()); }
};

// Every input field, so that a field that holds a password is known as one from the moment
// an assistive tool first asks, before or after it is masked, revealed or masked again.
class AccessibleInputField : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit AccessibleInputField(InputField* field)
        : QAccessibleWidget(field, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // Without this answer Qt would not find the text interface. The cast matters because the
        // class has two bases: a plain this converted to void* would not point at the
        // QAccessibleTextInterface part.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        // The value is the one kind of text that would carry the content, so only it is held back;
        // the name and description still come from the base class.
        if (kind == QAccessible::Value)
            return secret() ? QString() : field()->text();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !field()->isReadOnly();
        state.readOnly = field()->isReadOnly();
        state.passwordEdit = secret();
        state.selectableText = !secret();
        return state;
    }

    // The text interface: empty, with the cursor at the start, for a password.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        // The field has one selection at most, so only index 0 can match; otherwise both ends stay
        // 0.
        if (index == 0 && selectionCount() == 1) {
            *start = field()->selectionStart();
            *end = *start + static_cast<int>(field()->selectedText().size());
        }
    }
    int selectionCount() const override { return !secret() && field()->hasSelectedText() ? 1 : 0; }
    // With a single selection available, adding one replaces the one already there.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int /*index*/) override { field()->deselect(); }
    void setSelection(int /*index*/, int start, int end) override {
        // The interface gives a start and an end, but the line edit wants a start and a length: 2
        // and 5 become setSelection(2, 3).
        if (!secret())
            field()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return secret() ? 0 : field()->cursorPosition(); }
    void setCursorPosition(int position) override {
        if (!secret())
            field()->setCursorPosition(position);
    }
    QString text(int start, int end) const override {
        // An end beyond the text needs no test, as mid stops at the last character. For "hello", 1
        // and 3 give "el".
        if (secret() || start < 0 || end < start)
            return QString();
        return field()->text().mid(start, end - start);
    }
    int characterCount() const override {
        return secret() ? 0 : static_cast<int>(field()->text().size());
    }
    QRect characterRect(int /*offset*/) const override { return QRect(); }
    int offsetAtPoint(const QPoint& /*point*/) const override { return -1; }
    void scrollToSubstring(int /*start*/, int /*end*/) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return QString();
    }

private:
    InputField* field() const { return static_cast<InputField*>(widget()); }
    bool secret() const {
        // Either sign is enough. The mark keeps a password secret while it is revealed with the
        // normal echo mode, and the echo mode covers a masked field that was never marked.
        return isPasswordField(*field()) || field()->echoMode() != QLineEdit::Normal;
    }
};

QAccessibleInterface* controlInterface(const QString& className, QObject* object) {
    // Asked once for each class from the object's own up; the first question decides.
    if (object == nullptr || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (auto* field = qobject_cast<InputField*>(object))
        return new AccessibleInputField(field);
    // ChoiceEntry and TitleBar are both StaticText objects, so they must be tested before it, or
    // they would get the plain text role and entries would lose their press action. Qt takes
    // ownership of the interface returned.
    if (auto* entry = qobject_cast<ChoiceEntry*>(object))
        return new AccessibleChoiceEntry(entry);
    if (auto* title = qobject_cast<TitleBar*>(object))
        return new AccessibleStaticText(title, QAccessible::Heading);
    if (auto* text = qobject_cast<StaticText*>(object))
        return new AccessibleStaticText(text, QAccessible::StaticText);
    // A null answer leaves the object to Qt's other factories and its built-in support.
    return nullptr;
}

} // namespace

void useAccessibleControls() {
    // The initialiser of a function's static runs only once, so repeated calls do not install the
    // factory again.
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(controlInterface);
        return true;
    }();
}

void markAsPassword(QWidget& field) {
    field.setProperty(passwordProperty, true);
}

bool isPasswordField(const QWidget& field) {
    return field.property(passwordProperty).toBool();
}

// Queues the tap instead of running it, so the assistive tool's request returns first and a
// handler that closes or destroys the control does not do so while doAction is still on the stack.
void tapAfterPress(QWidget& control, std::function<void()> tap) {
    // Passing the control as context makes Qt discard the call if the control is destroyed before
    // delivery, which is what keeps the captured reference valid.
    QMetaObject::invokeMethod(
        &control,
        [&control, tap = std::move(tap)] {
            // The control may have been hidden between the press and its delivery, for example by
            // a change of screen; the tap is then dropped.
            if (control.isVisible())
                tap();
        },
        Qt::QueuedConnection);
}

} // namespace velotrix
