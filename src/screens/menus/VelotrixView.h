// The applications menu: One-Time Password, Signature, E-Banking and E-Signature, each opening
// the password and parameters screen in its mode. After each, a token that must be activated
// gets the activation screen; leaving that with Exit ends the menu with 4.
#pragma once

#include "screens/menus/IconMenuView.h"
#include "screens/token/EnterMode.h"

namespace velotrix {

class VelotrixView : public IconMenuView {
    Q_OBJECT

public:
    // Opens the application's screens.
    VelotrixView(Application& app, QWidget* parent = nullptr);
    VelotrixView(Application& app, MenuScreens screens, QWidget* parent = nullptr);

    // With one item the menu does not appear (IconMenuView::execOrOpenOnlyItem).
    int exec() override { return execOrOpenOnlyItem(); }

protected:
    int openScreenOf(int command) override;
    void openItem(int command, Opening how) override;
};

// The mode of the password and parameters screen an applications-menu item opens.
EnterMode applicationMode(int command);

} // namespace velotrix
