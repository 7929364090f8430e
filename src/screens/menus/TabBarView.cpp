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
    const int activation = checkActivation();
    if (closedBySystem(activation)) {
        return endcode::closed;
    }
    if (activation == endcode::exit) {
        return endcode::left;
    }
    const int applications = openScreenOf(menucommand::applications);
    if (closedBySystem(applications)) {
        return endcode::closed;
    }
    if (applications == endcode::exit) {
        return endcode::left;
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
    if (closedBySystem(openScreenOf(command))) {
        return;
    }
    // The activation screen's end code does not matter here: the home screen stays.
    if (closedBySystem(checkActivation())) {
        return;
    }
    rebuildItems();
}

} // namespace velotrix
