// The settings menu: Change Password, Re-Activate and Synchronize Time. A completed operation
// (end code 2) ends the menu, and so does a token that must be activated after Change Password
// or after any item opened with Next or the action key.
#pragma once

#include "screens/menus/IconMenuView.h"

namespace velotrix {

class VelotrixSettingsView : public IconMenuView {
    Q_OBJECT

public:
    // Opens the application's screens.
    VelotrixSettingsView(Application& app, QWidget* parent = nullptr);
    VelotrixSettingsView(Application& app, MenuScreens screens, QWidget* parent = nullptr);

    // With one item the menu does not appear (IconMenuView::execOrOpenOnlyItem).
    int exec() override { return execOrOpenOnlyItem(); }

protected:
    int openScreenOf(int command) override;
    void openItem(int command, Opening how) override;
};

} // namespace velotrix
