#include "screens/menus/VelotrixAboutView.h"

#include "online/Links.h"
#include "screens/ResultView.h"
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
    const int code = showMessage(environment(), onlineHelpConfirmation(app.document()), this);
    openConfirmedLink(onlineHelpLink(app.document()), code, app.linkOpener());
    return code;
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
    if (closedBySystem(openScreenOf(command))) {
        return;
    }
    if (activationRequired()) {
        endScreen(endcode::left);
        return;
    }
    redraw();
}

} // namespace velotrix
