// Who provides the application: product title, product name, rights notice, contact text and
// the build number as one block of text that scrolls when it is taller than the screen.
// Nothing to enter; Done, the action key and Back end it with 0.
#pragma once

#include "shell/ScreenBase.h"

namespace velotrix {

class Application;
class StaticText;

class ProviderInfoView : public ScreenBase {
    Q_OBJECT

public:
    explicit ProviderInfoView(Application& app, QWidget* parent = nullptr);

protected:
    void layoutScreen() override;
    void relayoutScreen() override;
    void handleCommand(int commandId) override;

private:
    // From under the title bar to the bottom edge, or as far as the text reaches; the scroll
    // range follows.
    void placeTextArea();

    StaticText* m_area = nullptr;
};

} // namespace velotrix
