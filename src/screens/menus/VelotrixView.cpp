/*
 * Runs the applications menu: a command is turned into an EnterMode, and the one parameters screen
 * is opened in that mode. Activation is handled here rather than left to the home screen, so the
 * menu can go on afterwards.
 */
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
    // The one-time password command has no case of its own and lands here.
    default:
        return EnterMode::Otp;
    }
}

int VelotrixView::openScreenOf(int command) {
    return screens().enterParameters(applicationMode(command), this);
}

void VelotrixView::openItem(int command, Opening /*how*/) {
    int code = openScreenOf(command);
    if (!closedBySystem(code) && !leavesTheApplication(code) && activationRequired()) {
        // Replaces the item's code, so Exit on the activation screen ends the menu through the
        // test below.
        code = screens().selectActivation(false, this);
    }
    if (closedBySystem(code)) {
        return;
    }
    if (leavesTheApplication(code)) {
        endScreen(code);
        return;
    }
    redraw();
}

} // namespace velotrix
