#include "ScreenDriver.h"

#include "shell/SoftKeyBar.h"
#include "ui/ControlIdentity.h"
#include "ui/StaticText.h"

#include <QApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

namespace velotrix::test {

namespace {

QString nameOf(ScreenId id) {
    return QString::fromLatin1(screenIdName(id));
}

} // namespace

ScreenDriver::ScreenDriver(int watchdogMilliseconds) : m_watchdog(watchdogMilliseconds) {
    qApp->installEventFilter(this);
}

ScreenDriver::~ScreenDriver() {
    qApp->removeEventFilter(this);
}

ScreenDriver& ScreenDriver::expect(ScreenId id, Step step) {
    m_steps.push_back({id, std::move(step)});
    return *this;
}

ScreenDriver& ScreenDriver::expectAndPress(ScreenId id, int softKeyIndex) {
    return expect(id, [softKeyIndex](ScreenBase& screen) { pressSoftKey(screen, softKeyIndex); });
}

ScreenDriver& ScreenDriver::expectAndKey(ScreenId id, int qtKey) {
    return expect(id, [qtKey](ScreenBase& screen) { pressKey(screen, qtKey); });
}

QStringList ScreenDriver::failures() const {
    QStringList all = m_failures;
    for (const Expected& expected : m_steps) {
        all.append(QStringLiteral("never shown: %1").arg(nameOf(expected.id)));
    }
    return all;
}

bool ScreenDriver::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        auto* screen = qobject_cast<ScreenBase*>(watched);
        // Every screen is a child widget of the one window; a Show of a screen is its own.
        if (screen != nullptr && !screen->property("driven").toBool()) {
            screen->setProperty("driven", true);
            screenShown(*screen);
        }
    }
    return QObject::eventFilter(watched, event);
}

void ScreenDriver::screenShown(ScreenBase& screen) {
    const ScreenId id = screen.screenId();
    m_shown.push_back(id);
    connect(&screen, &QDialog::finished, this, [this, id](int code) {
        m_ended.push_back({id, code});
    });

    if (m_steps.empty() || m_steps.front().id != id) {
        fail(QStringLiteral("unexpected screen %1%2")
                 .arg(nameOf(id),
                      m_steps.empty()
                          ? QString()
                          : QStringLiteral(" (expected %1)").arg(nameOf(m_steps.front().id))));
        QTimer::singleShot(0, this, [] { closeAll(); });
        return;
    }
    Step step = std::move(m_steps.front().step);
    m_steps.pop_front();

    QPointer<ScreenBase> guarded(&screen);
    // Runs inside the screen's modal loop, once the show is complete.
    QTimer::singleShot(0, this, [this, guarded, step = std::move(step)] {
        if (ScreenBase* shown = guarded.data()) {
            step(*shown);
        }
        if (const ScreenBase* open = guarded.data(); open == nullptr || !open->isVisible()) {
            return;
        }
        // A step that leaves its screen open must let it end on its own within the watchdog
        // (a self-closing message, a worker), or the test fails.
        QTimer::singleShot(m_watchdog, this, [this, guarded] {
            const ScreenBase* open = guarded.data();
            if (open != nullptr && open->isVisible() && ScreenBase::openScreens().back() == open) {
                fail(QStringLiteral("watchdog: %1 stayed open").arg(nameOf(open->screenId())));
                closeAll();
            }
        });
    });
}

void ScreenDriver::fail(const QString& why) {
    m_failures.append(why);
}

void ScreenDriver::pressSoftKey(ScreenBase& screen, int index) {
    if (screen.softKeyBar() != nullptr) {
        screen.softKeyBar()->press(index);
    }
}

void ScreenDriver::pressKey(ScreenBase& screen, int qtKey) {
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr || !screen.isAncestorOf(target)) {
        target = &screen;
    }
    QTest::keyClick(target, static_cast<Qt::Key>(qtKey));
}

void ScreenDriver::typeInto(ScreenBase& screen, int controlId, const QString& text) {
    QWidget* field = control(screen, controlId);
    if (field == nullptr) {
        return;
    }
    field->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(field, text);
}

void ScreenDriver::commitInto(ScreenBase& screen, int controlId, const QString& text) {
    QWidget* field = control(screen, controlId);
    if (field == nullptr) {
        return;
    }
    field->setFocus(Qt::OtherFocusReason);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(field, &commit);
}

QWidget* ScreenDriver::control(ScreenBase& screen, int controlId) {
    for (QWidget* child : screen.findChildren<QWidget*>()) {
        if (controlIdOf(*child) == controlId) {
            return child;
        }
    }
    return nullptr;
}

QString ScreenDriver::textOf(ScreenBase& screen, int controlId) {
    QWidget* widget = control(screen, controlId);
    if (auto* text = qobject_cast<StaticText*>(widget)) {
        return text->text();
    }
    if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        return line->text();
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        return plain->toPlainText();
    }
    if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
        return rich->toPlainText();
    }
    return {};
}

void ScreenDriver::closeAll() {
    const auto& open = ScreenBase::openScreens();
    if (!open.empty()) {
        open.back()->close();
    }
}

} // namespace velotrix::test
