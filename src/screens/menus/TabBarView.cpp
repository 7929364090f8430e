#include "screens/menus/TabBarView.h"

#include "screens/menus/VelotrixAboutView.h"
#include "screens/menus/VelotrixSettingsView.h"
#include "screens/menus/VelotrixView.h"
#include "shell/Application.h"

namespace velotrix {

TabBarView::TabBarView(Application& app, MenuScreens screens, QWidget* parent)
    : IconMenuView(ScreenId::TabBarView, app, std::move(screens), homeTitle(), command::exit,
                   parent) {
    // Shown as they stand now also when the screen is shown without its start (a preview);
    // exec() builds them again after the activation check.
    rebuildItems();
}

int TabBarView::checkActivation() {
    return activationRequired() ? screens().selectActivation(false, this) : endcode::left;
}

void TabBarView::rebuildItems() {
    const MenuConditions conditions = currentConditions();
    const CustomCatalog& catalogue = application().catalogue();
    setItems(homeItems(applicationsMenuItems(conditions, catalogue),
                       settingsMenuItems(conditions, catalogue), catalogue));
}

int TabBarView::exec() {
    const auto goesOn = [](int code) {
        return !closedBySystem(code) && !leavesTheApplication(code);
    };
    // The applications menu of one application checks nothing itself: the token may have
    // become unusable there.
    int code = checkActivation();
    if (goesOn(code)) {
        code = openScreenOf(menucommand::applications);
    }
    if (goesOn(code)) {
        code = checkActivation();
    }
    if (!goesOn(code)) {
        return code;
    }
    rebuildItems();
    return IconMenuView::exec();
}

int TabBarView::openScreenOf(int command) {
    switch (command) {
    case menucommand::applications: {
        VelotrixView menu(application(), screens(), this);
        return menu.exec();
    }
    case menucommand::settings: {
        VelotrixSettingsView menu(application(), screens(), this);
        return menu.exec();
    }
    case menucommand::info: {
        VelotrixAboutView menu(application(), screens(), this);
        return menu.exec();
    }
    default:
        return endcode::left;
    }
}

void TabBarView::openItem(int command, Opening /*how*/) {
    int code = openScreenOf(command);
    if (!closedBySystem(code) && !leavesTheApplication(code)) {
        code = checkActivation();
    }
    if (closedBySystem(code)) {
        return;
    }
    // Exit on an activation screen, in the menu or here, ends the application.
    if (leavesTheApplication(code)) {
        endScreen(code);
        return;
    }
    rebuildItems();
}

} // namespace velotrix
