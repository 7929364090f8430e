/*
 * Watches each Show event in the application and matches new screens against a queue of expected
 * steps. A matching screen takes its step off the queue and the step runs from a zero timer; a
 * mismatch is recorded and closes the stack. A shared tick separately looks for a top screen that
 * has sat idle too long after its step. The two paths meet in properties set on the screen itself,
 * which tell the tick whether the step has returned and how long it may wait. Everything runs on
 * the application's thread, so a QApplication must exist before a driver is made.
 */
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

// Properties of a screen the driver has seen: its step has run, and that step lets it wait.
constexpr const char* drivenProperty = "driven";
constexpr const char* stepRunProperty = "driverStepRun";
constexpr const char* waitsProperty = "driverStepWaits";

constexpr int tickMilliseconds = 100;

// One clock for every driver of the process, owned by the application: a test that makes a
// driver per cycle starts no timer per cycle.
QTimer& tickTimer() {
    // Made on first use and parented to qApp, which deletes it. An overdue screen is noticed at
    // the next tick, so up to about 100 ms late.
    static QTimer* const timer = [] {
        auto* made = new QTimer(qApp);
        made->start(tickMilliseconds);
        return made;
    }();
    return *timer;
}

} // namespace

ScreenDriver::ScreenDriver(int settleMilliseconds, int watchdogMilliseconds)
    : m_settle(settleMilliseconds), m_watchdog(watchdogMilliseconds) {
    // A filter on the application object sees the events of every widget, so screens need not be
    // registered with the driver.
    qApp->installEventFilter(this);
    connect(&tickTimer(), &QTimer::timeout, this, &ScreenDriver::checkTopScreen);
    // Started here so that elapsed() is valid from the first tick on.
    m_idleSince.start();
}

ScreenDriver::~ScreenDriver() {
    qApp->removeEventFilter(this);
}

ScreenDriver& ScreenDriver::expect(ScreenId id, Step step) {
    return queue(id, std::move(step), false);
}

ScreenDriver& ScreenDriver::expectWaiting(ScreenId id, Step step) {
    return queue(id, std::move(step), true);
}

ScreenDriver& ScreenDriver::queue(ScreenId id, Step step, bool waits) {
    m_steps.push_back({id, std::move(step), waits});
    return *this;
}

ScreenDriver& ScreenDriver::expectAndPress(ScreenId id, int softKeyIndex) {
    return expect(id, [softKeyIndex](ScreenBase& screen) { pressSoftKey(screen, softKeyIndex); });
}

ScreenDriver& ScreenDriver::expectAndKey(ScreenId id, int qtKey) {
    return expect(id, [qtKey](ScreenBase& screen) { pressKey(screen, qtKey); });
}

QStringList ScreenDriver::failures() const {
    // Works on a copy, so asking twice does not duplicate entries. Asked in the middle of a flow,
    // it also lists the steps still to come.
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
        if (screen != nullptr && !screen->property(drivenProperty).toBool()) {
            screen->setProperty(drivenProperty, true);
            screenShown(*screen);
        }
    }
    // The event is observed, not consumed, and goes on to its widget.
    return QObject::eventFilter(watched, event);
}

void ScreenDriver::screenShown(ScreenBase& screen) {
    const ScreenId id = screen.screenId();
    m_shown.push_back(id);
    // Connected before the check below, so the end of an unexpected screen is recorded too. The id
    // is captured by value, which leaves the handler independent of the screen's lifetime.
    connect(&screen, &QDialog::finished, this, [this, id](int code) {
        m_ended.push_back({id, code});
    });

    // An unexpected screen does not use up the front step, so that step is also listed as never
    // shown unless its screen comes up later.
    if (m_steps.empty() || m_steps.front().id != id) {
        fail(QStringLiteral("unexpected screen %1 came up; expected %2")
                 .arg(nameOf(id), m_steps.empty() ? QStringLiteral("none, every step had run")
                                                  : nameOf(m_steps.front().id)));
        // Deferred to the event loop, because the Show event is still being delivered at this
        // point.
        QTimer::singleShot(0, this, [] { closeAll(); });
        return;
    }
    // Taken off the queue before it runs: a screen that the step itself opens must meet the next
    // expectation.
    Expected expected = std::move(m_steps.front());
    m_steps.pop_front();
    screen.setProperty(waitsProperty, expected.waits);

    // The screen may be gone before the timer fires, or be destroyed by its own step, hence a
    // check before and another after the step.
    QPointer<ScreenBase> guarded(&screen);
    // Runs inside the screen's modal loop, once the show is complete.
    QTimer::singleShot(0, this, [guarded, step = std::move(expected.step)] {
        if (ScreenBase* shown = guarded.data()) {
            step(*shown);
        }
        if (ScreenBase* open = guarded.data()) {
            // Set once the step has returned. A step that opens another screen modally returns
            // when that one ends, so until then the lower screen is not judged idle.
            open->setProperty(stepRunProperty, true);
        }
    });
}

void ScreenDriver::checkTopScreen() {
    const auto& open = ScreenBase::openScreens();
    ScreenBase* top = open.empty() ? nullptr : open.back();
    // Idle means the same visible top screen as at the previous tick, with its step done. The
    // QPointer turns null when its screen dies, so a new screen at the same address is not
    // mistaken for the old one.
    const bool idle = top != nullptr && top == m_idleScreen.data() && top->isVisible() &&
                      top->property(stepRunProperty).toBool();
    if (!idle) {
        // Something moved (a screen came up or ended) or a step still runs: the clock restarts.
        m_idleScreen = top;
        m_idleSince.restart();
        return;
    }
    const bool waits = top->property(waitsProperty).toBool();
    const int allowed = waits ? m_watchdog : m_settle;
    // With a settle time of 2000 ms, a reading of exactly 2000 still passes; the first tick beyond
    // it fails the flow.
    if (m_idleSince.elapsed() <= allowed) {
        return;
    }
    fail(QStringLiteral("%1 stayed open %2 ms after its step%3 with nothing new shown; expected %4")
             .arg(nameOf(top->screenId()), QString::number(allowed),
                  waits ? QStringLiteral(" (watchdog)") : QString(),
                  m_steps.empty() ? QStringLiteral("it to end, every step had run")
                                  : nameOf(m_steps.front().id)));
    // If the screen does not end at once, the next failure comes after another full waiting time,
    // not at every tick.
    m_idleSince.restart();
    closeAll();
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
    // Focus may lie outside this screen or nowhere; the key then goes to the screen itself.
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr || !screen.isAncestorOf(target)) {
        target = &screen;
    }
    QTest::keyClick(target, static_cast<Qt::Key>(qtKey));
}

void ScreenDriver::typeInto(ScreenBase& screen, int controlId, const QString& text) {
    // An unknown control is skipped without recording a failure.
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
    // sendEvent delivers before it returns, so the event can live on the stack.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(field, &commit);
}

QWidget* ScreenDriver::control(ScreenBase& screen, int controlId) {
    // Searches all descendants, not just direct children, and returns the first with a matching
    // identifier.
    for (QWidget* child : screen.findChildren<QWidget*>()) {
        if (controlIdOf(*child) == controlId) {
            return child;
        }
    }
    return nullptr;
}

QString ScreenDriver::textOf(ScreenBase& screen, int controlId) {
    // A missing control needs no check of its own: qobject_cast of a null pointer gives null, so
    // each test fails and the result is empty.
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
        // Asks just the topmost screen to close; those beneath are left to the close chain.
        open.back()->close();
    }
}

} // namespace velotrix::test
