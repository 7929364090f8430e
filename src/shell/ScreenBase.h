// The frame every screen is built on: a modal dialog of the handset's size, embedded as a child
// widget in the application's one window (ScreenWindow.h), with the shared
// background, the title row, the soft-key bar, the colours of static texts, vertical scrolling
// and the reaction to a close request. A concrete screen lays out its controls in
// layoutScreen() and handles its commands in handleCommand().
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
    // The screen's objectName is its ScreenId name. env must outlive the screen.
    ScreenBase(ScreenId id, const ScreenEnvironment& env, QWidget* parent = nullptr);
    ~ScreenBase() override;

    ScreenId screenId() const { return m_id; }
    const ScreenEnvironment& environment() const { return m_env; }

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
    // focusWidget()), else its first control that takes the focus by Tab, else the screen.
    void takeFocus();

    // The screens shown and not yet ended, the bottom one first.
    static const std::vector<ScreenBase*>& openScreens();

    static constexpr int maxControlBrushes = 18;

protected:
    // Lays out the concrete screen's controls; called once, after the base initialisation.
    virtual void layoutScreen() {}
    // Places the screen's own controls again after the client size changed; fonts, background,
    // title bar and soft-key bar are already placed for the new size. Controls keep their
    // state: nothing is built again.
    virtual void relayoutScreen() {}
    // A soft key or the action key sent commandId.
    virtual void handleCommand(int /*commandId*/) {}
    // The device's action key: Next by default; menus open their selected entry.
    virtual void handleActionKey() { handleCommand(command::next); }

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab and Shift+Tab stay within the screen: the screens below share the window.
    bool focusNextPrevChild(bool next) override;

private:
    void initialiseScreen();
    void setApplicationIcon();
    ScreenPictures& pictures();
    void unregister();

    ScreenId m_id;
    const ScreenEnvironment& m_env;
    QWidget* m_client;
    SoftKeyBar* m_softKeyBar = nullptr;
    ScreenScrollBar* m_scrollBar = nullptr;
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
