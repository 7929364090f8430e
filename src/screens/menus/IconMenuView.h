// The icon menu that the home screen and its three menus are built on: a title, a grid of up to
// six icons, the selected item's label along the bottom edge, a left soft key (Back, or Exit on
// the home screen) and Next. Next, the action key and a tap open an item; the arrow keys, Tab
// and Shift+Tab move the selection, and the keyboard focus (with its frame) stays on the
// selected item.
#pragma once

#include "screens/menus/MenuGrid.h"
#include "screens/menus/MenuItems.h"
#include "screens/menus/MenuScreens.h"
#include "shell/ScreenBase.h"

#include <QImage>
#include <vector>

namespace velotrix {

class Application;
class StaticText;
class IconMenuItem;

// The control identifier of the bottom label; drawn in the bottom message colour.
inline constexpr int menuBottomLabelId = 1056;

class IconMenuView : public ScreenBase {
    Q_OBJECT

public:
    const std::vector<MenuItem>& items() const { return m_items; }
    // Position of the selected item in items(); 0 also when there is none.
    int selectedPosition() const { return m_selected; }

protected:
    // How an item was chosen: its own command (a tap), or Next and the action key on the
    // selected item.
    enum class Opening { Command, Selection };

    // leftSoftKey: command::back or command::exit; either ends the screen with 0.
    IconMenuView(ScreenId id, Application& app, MenuScreens screens, MenuTitle title,
                 int leftSoftKey, QWidget* parent);

    Application& application() const { return m_app; }
    const MenuScreens& screens() const { return m_screens; }
    MenuConditions currentConditions() const;
    // The token must be activated before it can be used (read from the store now).
    bool activationRequired() const;

    // The items to show; selects the item with the same command as before, else the first.
    // Once laid out, the icons are made anew.
    void setItems(std::vector<MenuItem> items);

    // Opens the screen of an item (command is one of items()) and returns its end code.
    virtual int openScreenOf(int command) = 0;
    // Opens the item's screen and acts on its end code: ends the menu or redraws.
    virtual void openItem(int command, Opening how) = 0;

    // The modal showing of a menu that is reduced to its item when it has exactly one: then
    // the menu never appears, the item's screen opens at once, and the menu ends with 0 when
    // that screen ends (5 when the system closed it, 4 when the user left the application).
    int execOrOpenOnlyItem();

    // Draws every icon, the selected one framed, and the bottom label.
    void redraw();

    void layoutScreen() override;
    void relayoutScreen() override;
    void handleCommand(int commandId) override;
    void handleActionKey() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The grid at the client size; the icon side is found once per client size.
    void placeGrid();
    QRect bottomLabelRect() const;
    // Each item control's picture composed from the background under its square.
    void composePictures();
    void createItemControls();
    void openSelected();
    // Keeps the focus and the selection on the same item.
    void focusTaken(IconMenuItem& control, Qt::FocusReason reason);
    void focusSelected();
    bool showsCommand(int commandId) const;

    Application& m_app;
    MenuScreens m_screens;
    MenuTitle m_title;
    int m_leftSoftKey;
    std::vector<MenuItem> m_items;
    int m_selected = 0;
    bool m_laidOut = false;
    MenuGrid m_grid;
    std::vector<IconMenuItem*> m_controls;
    // Each control's picture, composed once with the controls; framed made when first selected
    // (again when the border colour has changed with a new customization).
    struct ItemPictures {
        QImage plain;
        QImage framed;
        Rgb framedBorder = 0;
    };
    std::vector<ItemPictures> m_pictures;
    StaticText* m_bottomLabel = nullptr;
};

// Whether a sub-screen's end code means the system closed it: the close request then reaches
// this screen too, so nothing more may be opened.
constexpr bool closedBySystem(int endCode) {
    return endCode == endcode::closed;
}

// Whether a sub-screen's end code means the user left the application (Exit on an activation
// screen): every menu then ends with that code too, down to the start-up screen, which ends the
// program with it.
constexpr bool leavesTheApplication(int endCode) {
    return endCode == endcode::exit;
}

} // namespace velotrix
