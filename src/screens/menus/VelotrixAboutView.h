// The information menu: VELOTRIX Information, Provider Information, Online Help (confirmed on
// the message screen, then opened) and Online News. After any of them, a token that must be
// activated ends the menu.
#pragma once

#include "screens/menus/IconMenuView.h"

namespace velotrix {

class VelotrixAboutView : public IconMenuView {
    Q_OBJECT

public:
    // Opens the application's screens.
    VelotrixAboutView(Application& app, QWidget* parent = nullptr);
    VelotrixAboutView(Application& app, MenuScreens screens, QWidget* parent = nullptr);

protected:
    int openScreenOf(int command) override;
    void openItem(int command, Opening how) override;

private:
    int confirmAndOpenHelp();
};

} // namespace velotrix
