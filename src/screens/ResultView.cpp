/*
 * Builds a message as a title bar over text rows, runs it modally and turns a soft key or a
 * timeout into an end code. The layout step creates the rows under fixed control ids, and the
 * relayout step finds them by those ids and moves them. Both steps must therefore work from the
 * same content, which the view takes over when it is constructed. The two row functions keep no
 * state, so other screens can use them as well.
 */
#include "screens/ResultView.h"

#include "screens/ControlPlacing.h"
#include "shell/ScreenRules.h"
#include "ui/CaptionPainting.h"
#include "ui/StaticText.h"
#include "ui/TitleBar.h"

namespace velotrix {

namespace {

// Placed, in the font and alignment of its section (word-wrapped), in the colour of
// colourSlot, and given the background under it.
void addRow(ScreenBase& screen, const QString& text, QRect rect, int controlId, StyleSlot slot,
            StyleSlot colourSlot) {
    // The row is a child of screen.client(), which owns it, so nothing here deletes it.
    auto* row = new StaticText(text, rect, screen.client(), controlId);
    screen.addControlBrush(controlId);
    const StyleCache& styles = screen.environment().styles;
    CaptionStyle style = captionStyleOf(styles, slot);
    style.wordWrap = true;
    // Set after captionStyleOf so that colourSlot decides the colour even where slot supplies the
    // font.
    style.color = styles.color(colourSlot);
    row->setCaptionStyle(style);
}

void addRow(ScreenBase& screen, const QString& text, QRect rect, int controlId, StyleSlot slot) {
    addRow(screen, text, rect, controlId, slot, slot);
}

} // namespace

ResultView::ResultView(const ScreenEnvironment& env, MessageContent content, QWidget* parent)
    : ScreenBase(ScreenId::ResultView, env, parent), m_content(std::move(content)) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { endScreen(endcode::back); });
}

void layoutMessageRows(ScreenBase& screen, const MessageContent& content) {
    const ScreenEnvironment& env = screen.environment();
    const TitleBar* title =
        screen.createTitleBar(content.title, content.image, content.fallbackPicture);
    // The title bar must exist before this call, because its height is one of the measures the
    // rows are placed by.
    const MessageRows rows =
        messageRows(env.clientSize, title->height(), env.styles.height(StyleSlot::TextMessage),
                    content.hasHostCode());

    // A missing label, value or bottom text still gets a row with empty text; only the host code
    // rows are left out.
    addRow(screen, content.label.value_or(QString()), rows.label, resultcontrol::label,
           StyleSlot::TextMessage);
    addRow(screen, content.value.value_or(QString()), rows.value, resultcontrol::value,
           StyleSlot::OutputMessage);
    if (content.hasHostCode()) {
        addRow(screen, *content.hostCodeLabel, rows.hostCodeLabel, resultcontrol::hostCodeLabel,
               StyleSlot::TextMessage);
        addRow(screen, content.hostCodeValue, rows.hostCodeValue, resultcontrol::hostCodeValue,
               StyleSlot::OutputMessage);
    }
    // The bottom row is as high as the text message font, in the colour of control 1056.
    addRow(screen, content.bottomText.value_or(QString()), rows.bottom, resultcontrol::bottom,
           StyleSlot::TextMessage, staticColorRole(resultcontrol::bottom));
}

void placeMessageRows(ScreenBase& screen, const MessageContent& content) {
    const ScreenEnvironment& env = screen.environment();
    const MessageRows rows =
        messageRows(env.clientSize, screen.titleBar()->height(),
                    env.styles.height(StyleSlot::TextMessage), content.hasHostCode());
    const auto place = [&](int controlId, QRect rect, StyleSlot slot) {
        // An id without a row is skipped, so nothing is created during a relayout.
        if (auto* row = screen.client()->findChild<StaticText*>(QString::number(controlId))) {
            placeText(*row, rect, env.styles, slot);
        }
    };
    place(resultcontrol::label, rows.label, StyleSlot::TextMessage);
    place(resultcontrol::value, rows.value, StyleSlot::OutputMessage);
    if (content.hasHostCode()) {
        place(resultcontrol::hostCodeLabel, rows.hostCodeLabel, StyleSlot::TextMessage);
        place(resultcontrol::hostCodeValue, rows.hostCodeValue, StyleSlot::OutputMessage);
    }
    place(resultcontrol::bottom, rows.bottom, StyleSlot::TextMessage);
}

void ResultView::relayoutScreen() {
    placeMessageRows(*this, m_content);
}

void ResultView::layoutScreen() {
    layoutMessageRows(*this, m_content);

    const SoftKeys keys = softKeysOf(m_content.softKeys);
    // A right command of 0 means that the set has a left key only.
    if (keys.right == 0) {
        setSoftKeys(keys.left);
    } else {
        setSoftKeys(keys.left, keys.right);
    }

    // A QTimer started with 0 would fire on the next pass of the event loop, so 0 must not reach
    // start(). A relayout does not come through here and leaves the remaining time as it is.
    if (m_content.selfClosing && m_content.displayMilliseconds > 0) {
        m_timer.start(m_content.displayMilliseconds);
    }
}

void ResultView::handleCommand(int commandId) {
    const int code = messageEndCode(commandId);
    // For this code the screen stays open and the timer keeps running.
    if (code == endcode::left) {
        return;
    }
    // Stopped before the screen ends, so a late timeout cannot end it a second time.
    m_timer.stop();
    endScreen(code);
}

int showMessage(const ScreenEnvironment& env, const MessageContent& content, QWidget* parent) {
    ResultView view(env, content, parent);
    return view.exec();
}

ShowResultMessage resultMessageOn(const ScreenEnvironment& env, int displayMilliseconds,
                                  QWidget* parent) {
    // env is captured by reference and parent as a plain pointer, so both must outlive the
    // returned function. The catalogue is read anew at each call.
    return [&env, displayMilliseconds, parent](const ResultMessage& message) {
        return showMessage(env, messageContent(message, env.catalogue, displayMilliseconds),
                           parent);
    };
}

} // namespace velotrix
