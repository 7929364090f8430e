// The application's one top-level window. Every screen is a child widget of it that fills its
// area (the client area and the soft-key bar), so the modal stack of screens is drawn inside
// this window: a screen shown covers the ones below, which stay open in their own modal loops.
// The window's title is the screens' caption; closing it is the system's close request to the
// top screen, whose close chain ends every open screen from the top down. The window is shown
// with the first screen and stays until the program ends (hiding and showing it again for each
// screen run alone, as tests do, costs memory every time).
//
// The window can be resized. Its client area is then (window width, window height less the
// soft-key bar for that width): at once every screen covers the window again (its background
// stretched until it is laid out), and once per pass of the event loop, however many resize
// events came, every screen lays itself out again at the new size (ScreenBase::resizeClient).
// A screen shown over open screens takes the window's client size; the first screen of a
// stack gives the window its own size.
#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>
#include <vector>

namespace velotrix {

class ScreenBase;

class ScreenWindow : public QWidget {
    Q_OBJECT

public:
    // Made on first use (a QApplication must exist); deleted when the QApplication ends.
    static ScreenWindow& instance();

    // Makes screen a child widget of this window, placed over its whole area.
    void embed(ScreenBase& screen);
    // Before screen is shown: the window comes up (sized to the screen) and the screen goes
    // on top of the others; the one it covers remembers where its focus was.
    void screenShowing(ScreenBase& screen);
    // After screen is shown: the focus goes into it.
    void screenShown(ScreenBase& screen);
    // After screen is hidden: the focus goes back into the top screen.
    void screenHidden(ScreenBase& screen);

    // The topmost shown screen, or nullptr.
    ScreenBase* topScreen() const;

    // The client area the window's size leaves above the soft-key bar.
    QSize clientSize() const;
    // A resize waits for its layout pass.
    bool relayoutPending() const { return m_relayoutPending; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ScreenWindow();

    // Every screen of the window at the window's client size.
    void relayoutScreens();
    std::vector<ScreenBase*> screens() const;
    // The smallest window of that width: the smallest client area the program takes (or the
    // program's own smaller one) with the soft-key bar of the width.
    QSize minimumFor(int width) const;

    QSize m_smallestClient;
    bool m_placed = false;
    bool m_relayoutPending = false;
};

} // namespace velotrix
