// The home screen: Applications, Settings and Info, each opening its menu. Before it shows
// anything it checks that the token is activated and opens the applications menu; ending it
// ends the application.
#pragma once

#include "screens/menus/IconMenuView.h"

namespace velotrix {

class TabBarView : public IconMenuView {
    Q_OBJECT

public:
    // Opens the application's screens.
    TabBarView(Application& app, QWidget* parent = nullptr);
    TabBarView(Application& app, MenuScreens screens, QWidget* parent = nullptr);

    // The start, before the screen appears: a token that must be activated gets the
    // activation screen, then the applications menu opens, then the activation screen again
    // when the token must now be activated. Exit on an activation screen ends the home screen
    // with 4 at once (the application ends). Only then are the home items built and the
    // screen shown.
    int exec() override;

protected:
    int openScreenOf(int command) override;
    void openItem(int command, Opening how) override;

private:
    // Opens the activation screen when the token must be activated; its end code, or 0 when
    // none was needed.
    int checkActivation();
    void rebuildItems();
};

} // namespace velotrix
