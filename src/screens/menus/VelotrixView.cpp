#include "screens/menus/VelotrixView.h"

#include "shell/Application.h"

namespace velotrix {

VelotrixView::VelotrixView(Application& app, MenuScreens screens, QWidget* parent)
    : IconMenuView(ScreenId::VelotrixView, app, std::move(screens), applicationsTitle(),
                   command::back, parent) {
    setItems(applicationsMenuItems(currentConditions(), app.catalogue()));
}

EnterMode applicationMode(int command) {
    switch (command) {
    case menucommand::signature:
        return EnterMode::Signature;
    case menucommand::eBanking:
        return EnterMode::EBanking;
    case menucommand::eSignature:
        return EnterMode::ESignature;
    default:
        return EnterMode::Otp;
    }
}

int VelotrixView::openScreenOf(int command) {
    return screens().enterParameters(applicationMode(command), this);
}

void VelotrixView::openItem(int command, Opening /*how*/) {
    if (closedBySystem(openScreenOf(command))) {
        return;
    }
    if (activationRequired()) {
        const int code = screens().selectActivation(false, this);
        if (closedBySystem(code)) {
            return;
        }
        if (code == endcode::exit) {
            endScreen(endcode::exit);
            return;
        }
    }
    redraw();
}

} // namespace velotrix
