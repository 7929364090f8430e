/*
 * Ties each menu action to a concrete screen. Every function built here creates its view on the
 * stack, runs it modally and hands back its end code, so a screen lives only as long as the call
 * that opened it. The menus' short constructors delegate to their longer ones with this set, so
 * the menu logic itself never names these screens.
 */
#include "screens/menus/MenuScreens.h"

#include "screens/activation/SelectActivationView.h"
#include "screens/info/ProviderInfoView.h"
#include "screens/info/SelectOnlineNewsView.h"
#include "screens/menus/TabBarView.h"
#include "screens/menus/VelotrixAboutView.h"
#include "screens/menus/VelotrixSettingsView.h"
#include "screens/menus/VelotrixView.h"
#include "screens/online/SelectSynchronizeTimeView.h"
#include "screens/token/ChangePasswordView.h"
#include "screens/token/EnterParametersView.h"
#include "shell/Application.h"

namespace velotrix {

namespace {

template <class View>
int showScreen(Application& app, QWidget* parent) {
    View view(app, parent);
    return view.exec();
}

} // namespace

// The lambdas capture app by reference and nothing else; the parent comes with each call, so one
// set can be copied into nested menus.
MenuScreens realMenuScreens(Application& app) {
    MenuScreens screens;
    screens.enterParameters = [&app](EnterMode mode, QWidget* parent) {
        EnterParametersView view(app, mode, parent);
        return view.exec();
    };
    screens.changePassword = [&app](QWidget* parent) {
        return showScreen<ChangePasswordView>(app, parent);
    };
    screens.selectActivation = [&app](bool reactivation, QWidget* parent) {
        SelectActivationView view(app, parent);
        // Must precede exec(), which returns only once the screen has ended.
        view.setReactivation(reactivation);
        return view.exec();
    };
    screens.synchronizeTime = [&app](QWidget* parent) {
        return showScreen<SelectSynchronizeTimeView>(app, parent);
    };
    screens.onlineNews = [&app](QWidget* parent) {
        return showScreen<SelectOnlineNewsView>(app, parent);
    };
    screens.providerInfo = [&app](QWidget* parent) {
        return showScreen<ProviderInfoView>(app, parent);
    };
    return screens;
}

TabBarView::TabBarView(Application& app, QWidget* parent)
    : TabBarView(app, realMenuScreens(app), parent) {}

VelotrixView::VelotrixView(Application& app, QWidget* parent)
    : VelotrixView(app, realMenuScreens(app), parent) {}

VelotrixSettingsView::VelotrixSettingsView(Application& app, QWidget* parent)
    : VelotrixSettingsView(app, realMenuScreens(app), parent) {}

VelotrixAboutView::VelotrixAboutView(Application& app, QWidget* parent)
    : VelotrixAboutView(app, realMenuScreens(app), parent) {}

} // namespace velotrix
