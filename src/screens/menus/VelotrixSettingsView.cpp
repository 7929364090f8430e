/*
 * Runs the settings menu: openItem opens an item's screen and reads its end code in a fixed order,
 * first closing by the system, then leaving the application, then the reasons to end just this
 * menu; if none applies the menu is redrawn.
 */
#include "screens/menus/VelotrixSettingsView.h"

#include "shell/Application.h"

namespace velotrix {

VelotrixSettingsView::VelotrixSettingsView(Application& app, MenuScreens screens, QWidget* parent)
    : IconMenuView(ScreenId::VelotrixSettingsView, app, std::move(screens), settingsTitle(),
                   command::back, parent) {
    setItems(settingsMenuItems(currentConditions(), app.catalogue()));
}

int VelotrixSettingsView::openScreenOf(int command) {
    switch (command) {
    case menucommand::changePassword:
        return screens().changePassword(this);
    case menucommand::reactivate:
        return screens().selectActivation(true, this);
    case menucommand::synchronizeTime:
        return screens().synchronizeTime(this);
    default:
        return endcode::left;
    }
}

void VelotrixSettingsView::openItem(int command, Opening how) {
    const int code = openScreenOf(command);
    if (closedBySystem(code)) {
        return;
    }
    if (leavesTheApplication(code)) {
        endScreen(code);
        return;
    }
    // Change Password checks however it was opened, the others only for Selection: a time
    // synchronization opened another way and not ending with done just redraws.
    const bool checksActivation =
        command == menucommand::changePassword || how == Opening::Selection;
    if (code == endcode::done || (checksActivation && activationRequired())) {
        endScreen(endcode::left);
        return;
    }
    redraw();
}

} // namespace velotrix
