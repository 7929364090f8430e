// The end-user agreement, shown by start-up on the first run: the text of eula.txt in a
// read-only box under the application's title, Decline on the left soft key and Accept on the
// right. Ends with 3 on Accept, 4 on Decline and on the cancel key (Escape), 5 when closed.
//
// Without an agreement to read (eula.txt missing, unreadable or empty) the box shows
// agreementMissingNotice and only Decline is offered: nobody accepts a text they were not
// shown, and the first-run marker stays until the file is installed.
#pragma once

#include "shell/ScreenBase.h"

#include <QString>
#include <optional>

namespace velotrix {

class Application;
class MultiLineInputField;

namespace eulacontrol {
inline constexpr int text = 1116;
} // namespace eulacontrol

class EulaView : public ScreenBase {
    Q_OBJECT

public:
    explicit EulaView(Application& app, QWidget* parent = nullptr);

    // Whether Accept is offered: an agreement text was read.
    bool agreementShown() const { return m_text.has_value(); }

protected:
    void layoutScreen() override;
    void relayoutScreen() override;
    void handleCommand(int commandId) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The text box under the title bar, a margin from every edge.
    QRect boxRect() const;

    std::optional<QString> m_text;
    MultiLineInputField* m_field = nullptr;
};

} // namespace velotrix
