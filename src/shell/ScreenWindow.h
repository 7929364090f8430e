// The application's one top-level window. Every screen is a child widget of it that fills its
// area (the client area and the soft-key bar), so the modal stack of screens is drawn inside
// this window: a screen shown covers the ones below, which stay open in their own modal loops.
// The window's title is the screens' caption; closing it is the system's close request to the
// top screen, whose close chain ends every open screen from the top down. The window is shown
// with the first screen and stays until the program ends (hiding and showing it again for each
// screen run alone, as tests do, costs memory every time).
#pragma once

#include <QPointer>
#include <QWidget>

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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ScreenWindow();

    bool m_placed = false;
};

} // namespace velotrix
