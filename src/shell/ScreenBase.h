// The frame every screen is built on: a modal dialog of the handset's size, embedded as a child
// widget in the application's one window (ScreenWindow.h), with the shared
// background, the title row, the soft-key bar, the colours of static texts, vertical scrolling
// and the reaction to a close request. A concrete screen lays out its controls in
// layoutScreen() and handles its commands in handleCommand(); when the window's size changes,
// the base makes the fonts, background, title row, soft-key bar and control brushes anew for
// the new client size and the screen places its controls again in relayoutScreen().
#pragma once

#include "navigation/Navigation.h"
#include "shell/ScreenEnvironment.h"
#include "shell/VerticalScroll.h"

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <utility>
#include <vector>

class QScrollBar;

namespace velotrix {

class StaticText;
class SoftKeyBar;
class ScreenScrollBar;
class TitleBar;

inline constexpr char screenCaption[] = "VELOTRIX V3.1";

class ScreenBase : public QDialog {
    Q_OBJECT

public:
    // The screen's objectName is its ScreenId name. The catalogue, style cache and pictures of
    // env must outlive the screen; env itself is copied.
    ScreenBase(ScreenId id, const ScreenEnvironment& env, QWidget* parent = nullptr);
    ~ScreenBase() override;

    ScreenId screenId() const { return m_id; }
    // The screen's environment; its clientSize is the screen's current client area (the
    // window's, once the screen is shown over others or the window was resized).
    const ScreenEnvironment& environment() const { return m_env; }

    // The window's client area is now client: the screen covers client area and soft-key bar
    // at once, and a laid-out open screen lays itself out again (relayoutScreen). Nothing
    // happens at the size the screen has.
    void resizeClient(QSize client);
    // Only the geometry: the screen, its client area (its background stretched until the next
    // layout) and the soft-key bar cover a window whose client area is client.
    void coverWindow(QSize client);

    // The client area above the soft-key bar: controls are its children, placed in client
    // coordinates, and scroll with it.
    QWidget* client() const { return m_client; }
    // The background stretched to the client area, taken at the first show from the pictures
    // all screens share (made once per size); null before and after releaseScreen.
    const QImage& backgroundBitmap() const { return m_backgroundBitmap; }

    // Soft keys: count commands follow; index 0 is the left key, 1 the right one.
    void createSoftKeyBar(int count);
    void addCommand(int commandId, int index);
    // The soft keys of a screen: left and right command, or one command on the left key.
    void setSoftKeys(int left, int right);
    void setSoftKeys(int left);
    SoftKeyBar* softKeyBar() const { return m_softKeyBar; }

    // The title row across the top: height max(title font height, 28) + 6, the title picture
    // over the background with the icon of the image entry (or its built-in fallback).
    TitleBar* createTitleBar(const QString& text, const UrlSpec& icon, int fallbackPicture);
    // The bar of createTitleBar, or null.
    TitleBar* titleBar() const { return m_titleBar; }
    // The icon of an image entry (or its built-in fallback) to draw at logicalSize on this
    // screen, at the background's device pixel ratio; made once for all screens.
    QImage iconPicture(const UrlSpec& image, int fallbackPicture, QSize logicalSize,
                       IconPart part = IconPart::Whole);

    // Registers the piece of background under client control controlId as its brush (at most
    // 18 controls; false when full or there is no such control) and gives it to the control
    // when it is a static text.
    bool addControlBrush(int controlId);
    // The brush registered for the control (the first one registered), or a null image.
    QImage controlBrush(int controlId) const;
    // The colour of the control's role, transparent background, and its registered brush.
    void colourStatic(StaticText& control) const;

    void setUpScrolling(int contentHeight);
    void showScrollBar();
    const VerticalScroll& scrolling() const { return m_scroll; }
    // The bar of showScrollBar (ScreenScrollBar.h), or null before and on a screen that does
    // not scroll.
    QScrollBar* scrollBar() const;
    // Moves the position and scrolls the client content and its controls by -d.
    void scrollBy(ScrollRequest request, int boxPosition = 0);
    // Scrolls as little as brings the client control into view (Tab reached it).
    void scrollIntoView(const QWidget& control);

    // Frees the background bitmap and the registered brushes.
    void releaseScreen();
    // releaseScreen, then ends the modal loop with code.
    void endScreen(int code);

    void done(int code) override;
    void setVisible(bool visible) override;

    // Before another screen covers this one: keeps the widget that has the focus, when it is
    // one of this screen's.
    void rememberFocus();
    // Gives the focus to the widget kept by rememberFocus, else the one the screen chose (its
    // focusWidget()), else its first Tab stop in reading order (TabOrder.h), else the screen.
    void takeFocus();

    // The screens shown and not yet ended, the bottom one first.
    static const std::vector<ScreenBase*>& openScreens();

    static constexpr int maxControlBrushes = 18;

protected:
    // Lays out the concrete screen's controls; called once, after the base initialisation.
    virtual void layoutScreen() {}
    // The client size has changed (environment().clientSize): places the screen's controls
    // again as layoutScreen would at that size, with their fonts from the style cache, keeping
    // their contents, focus and selection. Called with the fonts, background and title bar
    // already made for the new size and the content scrolled back to the top; afterwards the
    // base cuts the registered control brushes again and scrolls back to the same part.
    virtual void relayoutScreen() {}
    // A soft key or the action key sent commandId.
    virtual void handleCommand(int /*commandId*/) {}
    // The device's action key: Next by default; menus open their selected entry.
    virtual void handleActionKey() { handleCommand(command::next); }

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab and Shift+Tab go through the screen's Tab stops in reading order (TabOrder.h), stay
    // within the screen (the screens below share the window) and scroll the control they
    // reach into view.
    bool focusNextPrevChild(bool next) override;

private:
    void initialiseScreen();
    void relayout();
    void placeTitleBar();
    // The title picture at barSize: the background under it and the title icon.
    QImage titlePicture(QSize barSize);
    void placeScrollBar();
    // Cuts every registered brush from the background under its control and hands it over.
    void refreshControlBrushes();
    bool isOpen() const;
    void setApplicationIcon();
    ScreenPictures& pictures();
    void unregister();

    ScreenId m_id;
    ScreenEnvironment m_env;
    QWidget* m_client;
    SoftKeyBar* m_softKeyBar = nullptr;
    ScreenScrollBar* m_scrollBar = nullptr;
    TitleBar* m_titleBar = nullptr;
    UrlSpec m_titleIcon;
    int m_titleFallback = 0;
    // Used only when the environment shares none.
    ScreenPictures m_ownPictures;
    // Shared with every screen of the same size.
    QImage m_backgroundBitmap;
    std::vector<std::pair<int, QImage>> m_controlBrushes;
    VerticalScroll m_scroll;
    QPointer<QWidget> m_coveredFocus;
    bool m_initialised = false;
    bool m_ending = false;
};

} // namespace velotrix
