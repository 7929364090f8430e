/*
 * Runs the information menu, whose items are fixed at construction from the token and the
 * customization. openItem opens the chosen screen through openScreenOf and decides from its end
 * code whether the menu stays, ends or leaves the application.
 */
#include "screens/menus/VelotrixAboutView.h"

#include "online/Links.h"
#include "screens/ResultView.h"
#include "screens/ScreenMessages.h"
#include "screens/menus/OnlineHelp.h"
#include "shell/Application.h"

namespace velotrix {

VelotrixAboutView::VelotrixAboutView(Application& app, MenuScreens screens, QWidget* parent)
    : IconMenuView(ScreenId::VelotrixAboutView, app, std::move(screens), informationTitle(),
                   command::back, parent) {
    setItems(informationMenuItems(currentConditions(), app.catalogue()));
}

int VelotrixAboutView::confirmAndOpenHelp() {
    Application& app = application();
    const ProviderLink link = onlineHelpLink(app.document());
    const MessageContent confirmation = onlineHelpConfirmation(app.document());
    const int code = showMessage(environment(), confirmation, this);
    // The link and the confirmation's end code go in together; any outcome but Failed returns that
    // code unchanged.
    if (openConfirmedLink(link, code, app.linkOpener()) != LinkOpening::Failed) {
        return code;
    }
    const int told =
        showMessage(environment(),
                    linkFailureMessage(confirmation, app.catalogue(), linkAddress(link.url)), this);
    // The failure message's code counts only when the system closed it, so that openItem stops at
    // once; otherwise the confirmation's code stands.
    return closedBySystem(told) ? told : code;
}

int VelotrixAboutView::openScreenOf(int command) {
    switch (command) {
    case menucommand::velotrixInfo:
        return screens().enterParameters(EnterMode::TokenInfo, this);
    case menucommand::providerInfo:
        return screens().providerInfo(this);
    case menucommand::onlineHelp:
        return confirmAndOpenHelp();
    case menucommand::onlineNews:
        return screens().onlineNews(this);
    default:
        return endcode::left;
    }
}

void VelotrixAboutView::openItem(int command, Opening /*how*/) {
    const int code = openScreenOf(command);
    if (closedBySystem(code)) {
        return;
    }
    if (leavesTheApplication(code)) {
        endScreen(code);
        return;
    }
    // No activation screen opens here: the menu ends with left, and the home screen makes its own
    // activation check next.
    if (activationRequired()) {
        endScreen(endcode::left);
        return;
    }
    redraw();
}

} // namespace velotrix
