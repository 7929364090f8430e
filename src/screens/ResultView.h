// The message screen: a result or a message under a screen's title, with one or two soft keys
// and an optional self-closing timer. Used for every validation and failure message, every
// computed code and every wait.
#pragma once

#include "screens/MessageContent.h"
#include "screens/ResultPresentation.h"
#include "shell/ScreenBase.h"

#include <QTimer>

namespace velotrix {

// The control identifiers of the rows; their colours follow the section style of each row.
namespace resultcontrol {
inline constexpr int label = 1057;
inline constexpr int value = 1024;
inline constexpr int hostCodeLabel = 1058;
inline constexpr int hostCodeValue = 1066;
inline constexpr int bottom = 1056;
} // namespace resultcontrol

class ResultView : public ScreenBase {
    Q_OBJECT

public:
    ResultView(const ScreenEnvironment& env, MessageContent content, QWidget* parent = nullptr);

    const MessageContent& content() const { return m_content; }
    // Whether the self-closing timer runs (false at 0 seconds or once it stopped).
    bool selfClosingActive() const { return m_timer.isActive(); }

    // Done from a worker: ends the screen with 2 as the Done key does.
    void handleCommand(int commandId) override;

protected:
    void layoutScreen() override;
    void relayoutScreen() override;

private:
    MessageContent m_content;
    QTimer m_timer;
};

// The title bar and the rows of content on screen (not its soft keys): the layout of the
// message screen, also for screens that show a message of their own while they work.
void layoutMessageRows(ScreenBase& screen, const MessageContent& content);
// The rows of layoutMessageRows placed again at the screen's client size.
void placeMessageRows(ScreenBase& screen, const MessageContent& content);

// Shows a message modally over parent and returns its end code.
int showMessage(const ScreenEnvironment& env, const MessageContent& content,
                QWidget* parent = nullptr);

// The result presentation's way of showing a code: a ResultView over parent with the
// catalogue's texts; displayMilliseconds is the token's result display time.
ShowResultMessage resultMessageOn(const ScreenEnvironment& env, int displayMilliseconds,
                                  QWidget* parent);

} // namespace velotrix
