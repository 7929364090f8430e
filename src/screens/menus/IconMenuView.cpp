/*
 * Keeps items, controls and pictures in step by position, with one selected position for all
 * three. The controls are made by layoutScreen, and again by setItems once the screen is laid out;
 * composePictures then fills the pictures, and redraw hands each control its plain or framed one.
 * Arrow keys move the selection and then the focus, while Tab moves the focus and focusTaken lets
 * the selection follow. Taps, Next and the action key end in openItem, which the derived menu
 * supplies.
 */
#include "screens/menus/IconMenuView.h"

#include "screens/ControlPlacing.h"
#include "screens/menus/IconMenuItem.h"
#include "screens/menus/MenuIcons.h"
#include "shell/Application.h"
#include "ui/CaptionPainting.h"
#include "ui/ImageFiles.h"
#include "ui/StaticText.h"

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <optional>
#include <utility>

namespace velotrix {

namespace {

constexpr int bottomLabelPadding = 6;

std::optional<MenuMove> arrowMove(int key) {
    switch (key) {
    case Qt::Key_Left:
        return MenuMove::Left;
    case Qt::Key_Right:
        return MenuMove::Right;
    case Qt::Key_Up:
        return MenuMove::Up;
    case Qt::Key_Down:
        return MenuMove::Down;
    default:
        return std::nullopt;
    }
}

} // namespace

IconMenuView::IconMenuView(ScreenId id, Application& app, MenuScreens screens, MenuTitle title,
                           int leftSoftKey, QWidget* parent)
    : ScreenBase(id, app.screenEnvironment(), parent), m_app(app), m_screens(std::move(screens)),
      m_title(title), m_leftSoftKey(leftSoftKey) {}

MenuConditions IconMenuView::currentConditions() const {
    return menuConditions(m_app.tokenStore().settings(), m_app.document());
}

bool IconMenuView::activationRequired() const {
    return m_app.tokenStore().settings().needsActivation();
}

// The old command is read before the items are replaced, because positions may shift: if the
// second item was selected and the first one goes, the selection moves from 1 to 0 and stays on
// the same command. With no old item the search is for command 0.
void IconMenuView::setItems(std::vector<MenuItem> items) {
    const int previous = m_selected < static_cast<int>(m_items.size())
                             ? m_items[static_cast<std::size_t>(m_selected)].command
                             : 0;
    m_items = std::move(items);
    const auto kept =
        std::find_if(m_items.begin(), m_items.end(),
                     [previous](const MenuItem& item) { return item.command == previous; });
    m_selected = kept == m_items.end() ? 0 : static_cast<int>(kept - m_items.begin());
    // Before the layout there is no grid to place controls in; layoutScreen makes them later from
    // the stored items.
    if (m_laidOut) {
        createItemControls();
        redraw();
    }
}

void IconMenuView::layoutScreen() {
    const ScreenEnvironment& env = environment();
    const CustomCatalog& catalogue = env.catalogue;
    createTitleBar(catalogue.text(m_title.text), catalogue.image(m_title.image),
                   m_title.fallbackPicture);

    // Must come before createItemControls, which takes each control's rectangle and icon size from
    // the grid.
    placeGrid();
    m_bottomLabel = new StaticText(QString(), bottomLabelRect(), client(), menuBottomLabelId);
    m_bottomLabel->setCaptionStyle(captionStyleOf(env.styles, StyleSlot::BottomMessage));
    addControlBrush(menuBottomLabelId);

    setSoftKeys(m_leftSoftKey, command::next);

    // Set before the redraw below, which returns at once while this is false and would leave the
    // controls without pictures.
    m_laidOut = true;
    createItemControls();
    redraw();
}

void IconMenuView::placeGrid() {
    // The icon side is found by the first menu and kept for the rest of the run, or until the
    // window's size changes.
    const ScreenEnvironment& env = environment();
    int32_t& side = m_app.menuEntrySize();
    QSize& sideFor = m_app.menuEntryClientSize();
    // A side of 0 has not been found yet. A side that is set while its client size is still
    // invalid is kept, and is tied to the present size just below.
    if (side == 0 || (sideFor.isValid() && sideFor != env.clientSize)) {
        side = menuIconSide(env.clientSize);
    }
    sideFor = env.clientSize;
    // Worked out on every call, even with a kept side, since the title height may have changed
    // with the styles.
    m_grid = menuGrid(env.clientSize.width(), side, env.styles.height(StyleSlot::Title));
}

QRect IconMenuView::bottomLabelRect() const {
    const ScreenEnvironment& env = environment();
    // With a font height of 14 the label is 20 high, so in a client 320 high it starts at 300.
    const int labelHeight = env.styles.height(StyleSlot::BottomMessage) + bottomLabelPadding;
    return {0, env.clientSize.height() - labelHeight, env.clientSize.width(), labelHeight};
}

// The controls are kept and only moved, so focus and selection survive a size change. The grid
// comes first, since the rectangles and pictures are taken from it.
void IconMenuView::relayoutScreen() {
    placeGrid();
    placeText(*m_bottomLabel, bottomLabelRect(), environment().styles, StyleSlot::BottomMessage);
    for (std::size_t position = 0; position < m_controls.size(); ++position) {
        m_controls[position]->setGeometry(menuItemRect(m_grid, static_cast<int>(position)));
    }
    composePictures();
    redraw();
}

void IconMenuView::composePictures() {
    m_pictures.clear();
    const CustomCatalog& catalogue = environment().catalogue;
    const QColor border = toQColor(catalogue.borderColor());
    for (std::size_t position = 0; position < m_controls.size(); ++position) {
        const MenuItem& item = m_items[position];
        const QRect square = menuIconSquare(m_grid, static_cast<int>(position));
        // The icon at the square's size and the display's ratio, made once for all screens.
        const QImage icon =
            iconPicture(catalogue.image(item.image), item.fallbackPicture, square.size());
        // The empty framed picture makes redraw build a new frame when the item is selected, so no
        // frame from an older background or size is shown.
        m_pictures.push_back({composeMenuIcon(backgroundBitmap(), square, icon), QImage(), 0});
        m_controls[position]->setFocusFrame(border, m_pictures.back().plain);
    }
}

void IconMenuView::createItemControls() {
    // The old controls may be inside their own tap (a tap opened the screen after which the
    // items are rebuilt): they leave the screen now and are deleted once that has returned.
    const QWidget* focused = QApplication::focusWidget();
    // Asked before the old controls are hidden, because hiding the focused one moves the focus
    // away.
    const bool hadFocus = focused != nullptr && (focused == this || isAncestorOf(focused));
    // Out of the list and silent first: hiding a focused control moves the focus to the next
    // one, which must not move the selection.
    std::vector<IconMenuItem*> old;
    old.swap(m_controls);
    for (IconMenuItem* control : old) {
        control->disconnect(this);
    }
    for (IconMenuItem* control : old) {
        control->hide();
        // Without a parent the control no longer goes away with the screen; the deleteLater call
        // is what frees it.
        control->setParent(nullptr);
        control->deleteLater();
    }
    m_pictures.clear();
    const ScreenEnvironment& env = environment();
    for (std::size_t position = 0; position < m_items.size(); ++position) {
        const MenuItem& item = m_items[position];
        const int at = static_cast<int>(position);
        QImage icon = iconPicture(env.catalogue.image(item.image), item.fallbackPicture,
                                  menuIconSquare(m_grid, at).size());
        auto* control =
            new IconMenuItem(menuItemRect(m_grid, at), client(), item.command, std::move(icon));
        control->setAccessibleName(item.label);
        connect(control, &IconMenuItem::tapped, this,
                [this](int commandId) { handleCommand(commandId); });
        connect(control, &IconMenuItem::focused, this,
                [this, control](int, Qt::FocusReason reason) { focusTaken(*control, reason); });
        m_controls.push_back(control);
    }
    // Needs the complete control list: it makes one picture per control, and the callers' redraw
    // reads both lists by the same position.
    composePictures();
    if (hadFocus) {
        focusSelected();
    }
}

void IconMenuView::focusTaken(IconMenuItem& control, Qt::FocusReason reason) {
    const auto found = std::find(m_controls.begin(), m_controls.end(), &control);
    if (found == m_controls.end()) {
        return;
    }
    const int position = static_cast<int>(found - m_controls.begin());
    // Also ends the round trip of focusSelected, whose setFocus comes back here through the
    // focused signal with the position already selected.
    if (position == m_selected) {
        return;
    }
    // Tab and Shift+Tab select what they reach; the focus given to a screen as it comes up (its
    // first control) goes on to the selected item instead.
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
        m_selected = position;
        redraw();
    } else {
        focusSelected();
    }
}

void IconMenuView::focusSelected() {
    if (m_selected < static_cast<int>(m_controls.size())) {
        m_controls[static_cast<std::size_t>(m_selected)]->setFocus(Qt::OtherFocusReason);
    }
}

void IconMenuView::redraw() {
    if (!m_laidOut) {
        return;
    }
    const Rgb border = environment().catalogue.borderColor();
    for (std::size_t position = 0; position < m_controls.size(); ++position) {
        ItemPictures& pictures = m_pictures[position];
        const bool selected = static_cast<int>(position) == m_selected;
        // The frame is kept with the colour it was drawn in, so returning to an item reuses it
        // unless the border colour has changed.
        if (selected && (pictures.framed.isNull() || pictures.framedBorder != border)) {
            pictures.framed = withSelectionFrame(pictures.plain, border);
            pictures.framedBorder = border;
        }
        // Pictures are only swapped, never made again, so a redraw keeps no new memory.
        const QImage& shown = selected ? pictures.framed : pictures.plain;
        IconMenuItem& control = *m_controls[position];
        // Copies of a QImage share their cache key until one is altered, so a move from item 0 to
        // item 1 repaints those two controls and leaves the others alone.
        if (control.picture().cacheKey() != shown.cacheKey()) {
            control.setPicture(shown);
        }
    }
    // With no items the selected position is still 0, which must not be used as an index.
    m_bottomLabel->setText(m_items.empty() ? QString()
                                           : m_items[static_cast<std::size_t>(m_selected)].label);
}

bool IconMenuView::showsCommand(int commandId) const {
    return std::any_of(m_items.begin(), m_items.end(),
                       [commandId](const MenuItem& item) { return item.command == commandId; });
}

void IconMenuView::openSelected() {
    if (!m_items.empty()) {
        openItem(m_items[static_cast<std::size_t>(m_selected)].command, Opening::Selection);
    }
}

// The soft keys are tested first, so an item whose command equalled one of theirs could not be
// opened by a tap. Commands that belong to neither are ignored.
void IconMenuView::handleCommand(int commandId) {
    if (commandId == command::next) {
        openSelected();
    } else if (commandId == m_leftSoftKey) {
        endScreen(endcode::left);
    } else if (showsCommand(commandId)) {
        openItem(commandId, Opening::Command);
    }
}

int IconMenuView::execOrOpenOnlyItem() {
    // An empty menu is shown as well; just a single item is opened directly.
    if (m_items.size() != 1) {
        return ScreenBase::exec();
    }
    // Calls openScreenOf and not openItem, as there is no visible menu to redraw or end. End codes
    // other than the two passed on become the plain end of this menu.
    const int code = openScreenOf(m_items.front().command);
    return closedBySystem(code) || leavesTheApplication(code) ? code : endcode::left;
}

void IconMenuView::handleActionKey() {
    openSelected();
}

void IconMenuView::keyPressEvent(QKeyEvent* event) {
    const std::optional<MenuMove> move = arrowMove(event->key());
    if (!move) {
        ScreenBase::keyPressEvent(event);
        return;
    }
    // Arrow keys are always the menu's, whether or not they move the selection.
    event->accept();
    // With no items the position stays 0 for all four moves, so nothing below is reached.
    const int moved = movedSelection(m_selected, static_cast<int>(m_items.size()), *move);
    if (moved != m_selected) {
        // Changed before the focus moves; otherwise focusTaken would see a control that is not
        // selected and send the focus back.
        m_selected = moved;
        redraw();
        focusSelected();
    }
}

} // namespace velotrix
