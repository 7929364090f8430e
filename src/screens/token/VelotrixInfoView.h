// The token information screen: the serial number, user, identifier, event counters, phone
// time and time shift of the activated token in one text (TokenInfoText) that scrolls with
// the screen when it is taller. Opened by the password screen in its token information mode,
// which hands over what the facade read. Always ends with code 0.
#pragma once

#include "shell/ScreenBase.h"
#include "store/TokenOperations.h"

namespace velotrix {

class Application;
class StaticText;

namespace velotrixinfocontrol {
inline constexpr int text = 1057; // drawn in the text message style
} // namespace velotrixinfocontrol

class VelotrixInfoView : public ScreenBase {
    Q_OBJECT

public:
    explicit VelotrixInfoView(Application& app, QWidget* parent = nullptr);

    // The values read by the token information operation; set before the screen is shown.
    void setTokenInformation(const TokenInformation& info) { m_info = info; }

protected:
    void layoutScreen() override;
    void relayoutScreen() override;
    void handleCommand(int commandId) override;

private:
    // Between the side margins from under the title bar to the bottom edge, or as far as the
    // text reaches; the scroll range follows.
    void placeTextArea();

    Application& m_app;
    StaticText* m_area = nullptr;
    TokenInformation m_info;
};

} // namespace velotrix
