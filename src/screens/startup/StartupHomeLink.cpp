// The start-up screen's link to the home screen, apart so that start-up can be tested with a
// home screen of the test's own.
#include "screens/menus/TabBarView.h"
#include "screens/startup/StartupView.h"

namespace velotrix {

int openHomeScreen(Application& app, QWidget* parent) {
    TabBarView view(app, parent);
    return view.exec();
}

StartupView::StartupView(Application& app, QWidget* parent)
    : StartupView(app, &openHomeScreen, parent) {}

} // namespace velotrix
