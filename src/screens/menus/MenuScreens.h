// How the menus open the screens of their items. Each function opens its screen modally over
// parent and returns the screen's end code. realMenuScreens gives the application's screens;
// tests may put other functions in their place.
#pragma once

#include "screens/token/EnterMode.h"

#include <functional>

class QWidget;

namespace velotrix {

class Application;

struct MenuScreens {
    std::function<int(EnterMode mode, QWidget* parent)> enterParameters;
    std::function<int(QWidget* parent)> changePassword;
    // reactivation: opened from Re-Activate, not because the token must be activated.
    std::function<int(bool reactivation, QWidget* parent)> selectActivation;
    std::function<int(QWidget* parent)> synchronizeTime;
    std::function<int(QWidget* parent)> onlineNews;
    std::function<int(QWidget* parent)> providerInfo;
};

// The screens of the application over app, which must outlive the functions. This and the
// menus' constructors that use it are the only code of the menus that knows the other areas'
// screens.
MenuScreens realMenuScreens(Application& app);

} // namespace velotrix
