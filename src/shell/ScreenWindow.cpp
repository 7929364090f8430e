#include "shell/ScreenWindow.h"

#include "shell/ScreenBase.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace velotrix {

namespace {

ScreenWindow* theWindow = nullptr;

void deleteTheWindow() {
    delete theWindow;
    theWindow = nullptr;
}

} // namespace

ScreenWindow& ScreenWindow::instance() {
    if (theWindow == nullptr) {
        theWindow = new ScreenWindow;
        // Before the QApplication's own clean-up, while the platform is still there.
        qAddPostRoutine(deleteTheWindow);
    }
    return *theWindow;
}

ScreenWindow::ScreenWindow() {
    setObjectName(QStringLiteral("window"));
    setWindowTitle(QString::fromLatin1(screenCaption));
}

void ScreenWindow::embed(ScreenBase& screen) {
    // Without Qt::Window the dialog is a child widget; exec() still runs its modal loop.
    screen.setParent(this, Qt::Widget);
    // Opaque as a window is: the screens it covers are not painted under it.
    screen.setAutoFillBackground(true);
    screen.move(0, 0);
    // Explicitly hidden, or the window would show it with itself; it comes up when run.
    screen.hide();
}

ScreenBase* ScreenWindow::topScreen() const {
    const auto& open = ScreenBase::openScreens();
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        if ((*it)->isVisible()) {
            return *it;
        }
    }
    return nullptr;
}

void ScreenWindow::screenShowing(ScreenBase& screen) {
    if (ScreenBase* below = topScreen(); below != nullptr && below != &screen) {
        below->rememberFocus();
    }
    if (size() != screen.size()) {
        setFixedSize(screen.size());
    }
    screen.move(0, 0);
    screen.raise();
    if (!isVisible()) {
        if (!m_placed) {
            // Centred on the screen's free area, with or without a window manager.
            m_placed = true;
            if (const QScreen* display = QGuiApplication::primaryScreen()) {
                QRect frame(QPoint(), size());
                frame.moveCenter(display->availableGeometry().center());
                move(frame.topLeft());
            }
        }
        show();
        activateWindow();
    }
}

void ScreenWindow::screenShown(ScreenBase& screen) {
    screen.takeFocus();
}

void ScreenWindow::screenHidden(ScreenBase& /*screen*/) {
    if (ScreenBase* top = topScreen()) {
        top->takeFocus();
    }
}

void ScreenWindow::closeEvent(QCloseEvent* event) {
    // The window stays until the bottom screen has ended; the program then ends with it.
    if (ScreenBase* top = topScreen()) {
        event->ignore();
        QCoreApplication::postEvent(top, new QCloseEvent);
        return;
    }
    event->accept();
}

} // namespace velotrix
