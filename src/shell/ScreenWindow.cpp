#include "shell/ScreenWindow.h"

#include "shell/ClientSize.h"
#include "shell/ScreenBase.h"
#include "shell/ScreenRules.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>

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
    m_smallestClient = QSize(minClientSide, minClientSide);
    setMinimumSize(minimumFor(minClientSide));
}

QSize ScreenWindow::minimumFor(int width) const {
    return {m_smallestClient.width(), m_smallestClient.height() + softKeyBarHeight(width)};
}

QSize ScreenWindow::clientSize() const {
    return clientSizeIn(size());
}

std::vector<ScreenBase*> ScreenWindow::screens() const {
    const QList<ScreenBase*> children = findChildren<ScreenBase*>(Qt::FindDirectChildrenOnly);
    return {children.begin(), children.end()};
}

void ScreenWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A wider window has a higher soft-key bar: the client area keeps its smallest height.
    if (const QSize lowest = minimumFor(width()); minimumSize() != lowest) {
        setMinimumSize(lowest);
    }
    // No part of the window is left unpainted until the layout pass has run.
    for (ScreenBase* screen : screens()) {
        screen->coverWindow(clientSize());
    }
    if (!m_relayoutPending) {
        m_relayoutPending = true;
        QMetaObject::invokeMethod(this, &ScreenWindow::relayoutScreens, Qt::QueuedConnection);
    }
}

void ScreenWindow::relayoutScreens() {
    m_relayoutPending = false;
    const QSize client = clientSize();
    const std::vector<ScreenBase*> all = screens();
    // No screen draws the old size's background any more: each set of shared pictures makes
    // the new size's once, so a drag through many sizes does not keep one for each of them.
    std::vector<ScreenPictures*> shared;
    for (const ScreenBase* screen : all) {
        ScreenPictures* pictures = screen->environment().sharedPictures;
        if (pictures != nullptr && screen->environment().clientSize != client &&
            std::find(shared.begin(), shared.end(), pictures) == shared.end()) {
            shared.push_back(pictures);
            pictures->reset();
        }
    }
    for (ScreenBase* screen : all) {
        screen->resizeClient(client);
    }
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
    const auto& open = ScreenBase::openScreens();
    const bool overOthers =
        isVisible() && std::any_of(open.begin(), open.end(),
                                   [&screen](const ScreenBase* other) { return other != &screen; });
    if (overOthers) {
        // The user may have resized the window: the screen is laid out for it.
        screen.resizeClient(clientSize());
    } else if (size() != screen.size()) {
        // A program may ask for a screen smaller than a user can make the window.
        m_smallestClient =
            QSize(minClientSide, minClientSide).boundedTo(clientSizeIn(screen.size()));
        setMinimumSize(minimumFor(screen.width()));
        resize(screen.size());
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
