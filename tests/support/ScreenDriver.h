// Drives the real modal stack of screens on the offscreen platform: a test queues what it
// expects, one step per screen, in the order the screens come up; each step runs once its
// screen is shown and its modal loop is running, and acts on it (reads controls, types,
// presses soft keys or keys). Every screen shown and the code it ended with are recorded.
//
// A flow that goes wrong fails fast, with the screen seen and the one expected named: a screen
// that comes up with no step queued for it (at once), or a step after which its screen stays
// on top with nothing new shown for the settle time (two seconds). A step that leaves its
// screen waiting on purpose (for a worker's answer, a server the test holds, a message that
// closes itself) is queued with expectWaiting and gets the watchdog (twenty seconds), which is
// there for a real hang. On a failure the driver records it and closes every open screen (the
// close chain ends them with 5), so that a broken test fails instead of hanging.
#pragma once

#include "navigation/Navigation.h"
#include "shell/ScreenBase.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

namespace velotrix::test {

class ScreenDriver : public QObject {
    Q_OBJECT

public:
    using Step = std::function<void(ScreenBase&)>;

    explicit ScreenDriver(int settleMilliseconds = 2000, int watchdogMilliseconds = 20000);
    ~ScreenDriver() override;

    // The next screen to come up must be id; step runs on it. Once the step has run, the
    // screen ends, or another one comes up, within the settle time.
    ScreenDriver& expect(ScreenId id, Step step);
    // As expect, for a step that leaves its screen waiting for something that takes its time
    // (a worker's answer, a held server, a self-closing message): up to the watchdog.
    ScreenDriver& expectWaiting(ScreenId id, Step step);
    // Convenience steps.
    ScreenDriver& expectAndPress(ScreenId id, int softKeyIndex);
    ScreenDriver& expectAndKey(ScreenId id, int qtKey);

    struct Ended {
        ScreenId id;
        int endCode;
        bool operator==(const Ended&) const = default;
    };
    // The screens shown, in the order they came up.
    const std::vector<ScreenId>& shown() const { return m_shown; }
    // The screens that ended, in the order they ended, with their end codes.
    const std::vector<Ended>& ended() const { return m_ended; }
    // Unexpected screens, screens that stayed open after their step, and steps never reached;
    // empty when all went well.
    QStringList failures() const;
    bool allStepsRun() const { return m_steps.empty(); }

    // Actions on a shown screen.
    static void pressSoftKey(ScreenBase& screen, int index); // 0 left, 1 right
    static void pressKey(ScreenBase& screen, int qtKey);     // to the focused widget or screen
    // Gives the control the focus and types text into it as key presses.
    static void typeInto(ScreenBase& screen, int controlId, const QString& text);
    // Gives the control the focus and commits text into it as an input method does (the soft
    // input panel, a composing keyboard): one input method event.
    static void commitInto(ScreenBase& screen, int controlId, const QString& text);
    // The client control with the identifier (ui/ControlIdentity.h), or nullptr.
    static QWidget* control(ScreenBase& screen, int controlId);
    template <class T>
    static T* control(ScreenBase& screen, int controlId) {
        return qobject_cast<T*>(control(screen, controlId));
    }
    // The text a static control shows, or an input field holds; empty when there is neither.
    static QString textOf(ScreenBase& screen, int controlId);
    // Ends every open screen through the close chain.
    static void closeAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Expected {
        ScreenId id;
        Step step;
        bool waits = false;
    };

    ScreenDriver& queue(ScreenId id, Step step, bool waits);
    void screenShown(ScreenBase& screen);
    // Every tick: fails the flow when the top screen's step has run and the screen has stayed
    // on top, with nothing new shown, for longer than its step allows.
    void checkTopScreen();
    void fail(const QString& why);

    std::deque<Expected> m_steps;
    std::vector<ScreenId> m_shown;
    std::vector<Ended> m_ended;
    QStringList m_failures;
    int m_settle;
    int m_watchdog;
    // The top screen as the last tick saw it, and since when it has been idle there.
    QPointer<ScreenBase> m_idleScreen;
    QElapsedTimer m_idleSince;
};

} // namespace velotrix::test
