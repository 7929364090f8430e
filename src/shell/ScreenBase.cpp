/*
 * Builds a screen in two stages and keeps it fitted to the window: the constructor embeds and
 * sizes it, and the first show makes fonts and background, then calls layoutScreen(). After that a
 * new window size runs relayout(), which makes them again and keeps the scroll position in
 * proportion. Showing puts a screen on one application-wide list, and done() or destruction takes
 * it off; a close request walks down this list. Soft keys end up in handleCommand(), as does the
 * action key by default.
 */
#include "shell/ScreenBase.h"

#include "shell/ScreenRules.h"
#include "shell/ScreenScrollBar.h"
#include "shell/ScreenWindow.h"
#include "shell/SoftKeyBar.h"
#include "shell/TabOrder.h"
#include "ui/CaptionPainting.h"
#include "ui/ControlIdentity.h"
#include "ui/InputField.h"
#include "ui/MultiLineInputField.h"
#include "ui/Pictures.h"
#include "ui/StaticText.h"
#include "ui/TimeField.h"
#include "ui/TitleBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

namespace velotrix {

namespace {

// In the order the screens were shown, which closeEvent() relies on: the entry before a screen is
// the one below it.
std::vector<ScreenBase*>& registry() {
    static std::vector<ScreenBase*> screens;
    return screens;
}

// Paints the screen's cached background as one copy, or nothing when there is none. Between a
// resize of the window and the screen's next layout the background is stretched over the new
// size, so no part of the window is left unpainted.
class ClientArea : public QWidget {
public:
    ClientArea(const QImage& bitmap, QWidget* parent) : QWidget(parent), m_bitmap(bitmap) {
        setObjectName(QStringLiteral("client"));
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        if (m_bitmap.isNull()) {
            return;
        }
        QPainter painter(this);
        // QImage::size() counts device pixels, the widget's size() logical ones. A 480x640 bitmap
        // of ratio 2 on a 240x320 client therefore takes the second branch, where drawing into the
        // rectangle still uses its full resolution.
        if (m_bitmap.size() == size()) {
            painter.drawImage(0, 0, m_bitmap);
        } else {
            painter.drawImage(rect(), m_bitmap);
        }
    }

private:
    // A reference to the screen's own member, so a new background shows at the next repaint
    // without being handed over. That member is declared after m_client and is not yet constructed
    // when this is bound: the constructor must not read it.
    const QImage& m_bitmap;
};

} // namespace

ScreenBase::ScreenBase(ScreenId id, const ScreenEnvironment& env, QWidget* parent)
    : QDialog(parent), m_id(id), m_env(env), m_client(new ClientArea(m_backgroundBitmap, this)) {
    ScreenWindow::instance().embed(*this);
    setObjectName(QString::fromLatin1(screenIdName(id)));
    setWindowTitle(QString::fromLatin1(screenCaption));
    coverWindow(env.clientSize);
}

void ScreenBase::coverWindow(QSize client) {
    resize(screenSizeFor(client));
    m_client->setGeometry(0, 0, client.width(), client.height());
    // The bar is a child of the screen, not of the client area, and starts at the client's lower
    // edge; scrolling the client leaves it where it is.
    if (m_softKeyBar != nullptr) {
        m_softKeyBar->setGeometry(0, client.height(), client.width(),
                                  softKeyBarHeight(client.width()));
    }
}

bool ScreenBase::isOpen() const {
    const auto& screens = registry();
    return std::find(screens.begin(), screens.end(), this) != screens.end();
}

void ScreenBase::resizeClient(QSize client) {
    // Compared before the stored size is overwritten. An ending screen gets the new geometry but
    // no new layout, which would make the background again that endScreen() has released.
    const bool changed = client != m_env.clientSize;
    m_env.clientSize = client;
    coverWindow(client);
    // A screen not yet laid out is laid out at the new size when it is first shown.
    if (changed && m_initialised && !m_ending && isOpen()) {
        relayout();
    }
}

// The order matters: the title row's height comes from the scaled title font, the title picture
// and the brushes are cut from the new background, and the brushes need the geometry that
// relayoutScreen() has just given the controls.
void ScreenBase::relayout() {
    const QSize client = m_env.clientSize;
    m_env.styles.scaleFonts(client.width());
    m_backgroundBitmap =
        pictures().background(m_env.directory, m_env.catalogue.image(ImageKey::DefaultBackground),
                              client, m_env.pictures, devicePixelRatio());
    // The controls go back to where they were laid out, unscrolled, so that the screen places
    // them as at its first layout.
    const int position = m_scroll.position();
    // Both values are read before setUp() is given the new page height, because the share of the
    // range is worked out from the old ones.
    const int furthest = m_scroll.maximumPosition();
    if (position != 0) {
        m_client->scroll(0, position);
    }
    if (m_scroll.page() != 0) {
        m_scroll.setUp(client.height(), m_scroll.range());
    }
    placeTitleBar();
    relayoutScreen();
    refreshControlBrushes();
    placeScrollBar();
    // The same part of the content stays in view: the same share of the new range.
    if (position > 0 && furthest > 0 && m_scroll.scrolls()) {
        // For example, position 50 of at most 200 becomes 50 * 120 / 200 = 30 when the new maximum
        // is 120. The product is formed in long long so that it cannot overflow an int.
        scrollBy(ScrollRequest::BoxReleased,
                 static_cast<int>(static_cast<long long>(position) * m_scroll.maximumPosition() /
                                  furthest));
    }
    update();
}

void ScreenBase::placeTitleBar() {
    if (m_titleBar == nullptr) {
        return;
    }
    const QRect rect(0, 0, m_env.clientSize.width(),
                     titleBarHeight(m_env.styles.height(StyleSlot::Title)));
    m_titleBar->setGeometry(rect);
    m_titleBar->setCaptionStyle(captionStyleOf(m_env.styles, StyleSlot::Title));
    m_titleBar->setPicture(titlePicture(rect.size()));
}

QImage ScreenBase::titlePicture(QSize barSize) {
    // The icon is a square derived from the bar's height. When no room is left for it the picture
    // is composed with a null image instead of asking for an icon of no size.
    const int side = titleIconSide(barSize.height());
    const QImage square = side < 1 ? QImage()
                                   : iconPicture(m_titleIcon, m_titleFallback, QSize(side, side),
                                                 IconPart::TopSquare);
    return composeTitlePicture(barSize, m_backgroundBitmap, square, 0);
}

void ScreenBase::refreshControlBrushes() {
    // Controls are found by object name, which is their id in decimal. An entry whose control no
    // longer exists keeps its place with a null image, and so still counts towards
    // maxControlBrushes.
    for (auto& [controlId, brush] : m_controlBrushes) {
        auto* control = m_client->findChild<QWidget*>(QString::number(controlId));
        brush = control != nullptr ? buildControlBackground(m_backgroundBitmap, control->geometry())
                                   : QImage();
    }
    for (const auto& [controlId, brush] : m_controlBrushes) {
        QWidget* control = m_client->findChild<QWidget*>(QString::number(controlId));
        const QImage shown = controlBrush(controlId);
        // Colours stay as the screen chose them; only the pieces of background change.
        if (auto* text = qobject_cast<StaticText*>(control)) {
            text->setBackground(shown);
        } else if (auto* field = qobject_cast<InputField*>(control)) {
            field->setBackgroundBrush(shown);
        } else if (auto* area = qobject_cast<MultiLineInputField*>(control)) {
            area->setBackgroundBrush(shown);
        } else if (auto* time = qobject_cast<TimeField*>(control)) {
            time->setBackgroundBrush(shown);
        }
    }
}

void ScreenBase::placeScrollBar() {
    if (m_scrollBar == nullptr) {
        return;
    }
    // The bar lies over the right edge of the client area, which keeps its full width: with a
    // client 240 wide and a bar 16 wide it starts at x = 224. It is raised because it shares the
    // screen with the client area as a sibling.
    const int width = m_scrollBar->sizeHint().width();
    m_scrollBar->setGeometry(m_env.clientSize.width() - width, 0, width, m_env.clientSize.height());
    if (m_scroll.scrolls()) {
        m_scrollBar->showScrolling(m_scroll);
        m_scrollBar->show();
        m_scrollBar->raise();
    } else {
        m_scrollBar->hide();
    }
}

ScreenBase::~ScreenBase() {
    // Covers a screen destroyed without done(), which would otherwise leave a dangling pointer in
    // the list. After done() there is nothing left to remove.
    unregister();
}

const std::vector<ScreenBase*>& ScreenBase::openScreens() {
    return registry();
}

void ScreenBase::unregister() {
    auto& screens = registry();
    screens.erase(std::remove(screens.begin(), screens.end(), this), screens.end());
}

void ScreenBase::showEvent(QShowEvent* event) {
    auto& screens = registry();
    if (std::find(screens.begin(), screens.end(), this) == screens.end()) {
        screens.push_back(this);
    }
    // A screen can be shown again after it has ended; with the flag still set, closeEvent() would
    // accept the request without ending it. The layout is not repeated, since m_initialised stays
    // set.
    m_ending = false;
    if (!m_initialised) {
        m_initialised = true;
        initialiseScreen();
        layoutScreen();
    }
    QDialog::showEvent(event);
}

void ScreenBase::initialiseScreen() {
    m_env.styles.createFonts(m_env.clientSize.width());
    setApplicationIcon();
    m_backgroundBitmap =
        pictures().background(m_env.directory, m_env.catalogue.image(ImageKey::DefaultBackground),
                              m_env.clientSize, m_env.pictures, devicePixelRatio());
}

ScreenPictures& ScreenBase::pictures() {
    return m_env.sharedPictures != nullptr ? *m_env.sharedPictures : m_ownPictures;
}

void ScreenBase::setApplicationIcon() {
    // One icon for the whole application, which every window shows: set when it is not yet
    // the application's, never once per screen.
    const QIcon icon = pictures().windowIcon(m_env.pictures, devicePixelRatio());
    // Copies of one QIcon share a cacheKey, so the comparison recognises the icon already set
    // without comparing pixels.
    if (!icon.isNull() && QGuiApplication::windowIcon().cacheKey() != icon.cacheKey()) {
        QGuiApplication::setWindowIcon(icon);
    }
}

void ScreenBase::createSoftKeyBar(int count) {
    // A second call replaces the bar together with its commands, so addCommand() has to follow
    // this call, not precede it.
    delete m_softKeyBar;
    m_softKeyBar = new SoftKeyBar(count, m_env.catalogue, this);
    const QSize client = m_env.clientSize;
    m_softKeyBar->setGeometry(0, client.height(), client.width(), softKeyBarHeight(client.width()));
    connect(m_softKeyBar, &SoftKeyBar::commandTriggered, this,
            [this](int commandId) { handleCommand(commandId); });
}

void ScreenBase::addCommand(int commandId, int index) {
    if (m_softKeyBar != nullptr) {
        m_softKeyBar->addCommand(commandId, index);
    }
}

void ScreenBase::setSoftKeys(int left, int right) {
    createSoftKeyBar(2);
    addCommand(left, 0);
    addCommand(right, 1);
}

void ScreenBase::setSoftKeys(int left) {
    createSoftKeyBar(1);
    addCommand(left, 0);
}

TitleBar* ScreenBase::createTitleBar(const QString& text, const UrlSpec& icon,
                                     int fallbackPicture) {
    const QRect rect(0, 0, m_env.clientSize.width(),
                     titleBarHeight(m_env.styles.height(StyleSlot::Title)));
    auto* bar = new TitleBar(text, rect, m_client, m_env.styles);
    m_titleBar = bar;
    // Kept because placeTitleBar() composes the picture again when the bar's size changes.
    m_titleIcon = icon;
    m_titleFallback = fallbackPicture;
    bar->setPicture(titlePicture(rect.size()));
    return bar;
}

QImage ScreenBase::iconPicture(const UrlSpec& image, int fallbackPicture, QSize logicalSize,
                               IconPart part) {
    // The pictures cut from the background have its ratio; the icons drawn over them match.
    const qreal ratio =
        m_backgroundBitmap.isNull() ? devicePixelRatio() : m_backgroundBitmap.devicePixelRatio();
    return pictures().icon(m_env.directory, image, fallbackPicture, logicalSize, ratio,
                           m_env.pictures, part);
}

// The control must already be at its place, as the brush is cut at its current geometry.
// Registering an id twice takes a second slot, but controlBrush() goes on returning the first
// entry.
bool ScreenBase::addControlBrush(int controlId) {
    if (m_controlBrushes.size() >= maxControlBrushes) {
        return false;
    }
    auto* control = m_client->findChild<QWidget*>(QString::number(controlId));
    if (control == nullptr) {
        return false;
    }
    // Stored before colourStatic() runs, which looks the brush up again by id.
    m_controlBrushes.emplace_back(controlId,
                                  buildControlBackground(m_backgroundBitmap, control->geometry()));
    if (auto* text = qobject_cast<StaticText*>(control)) {
        colourStatic(*text);
    }
    return true;
}

QImage ScreenBase::controlBrush(int controlId) const {
    for (const auto& [registered, brush] : m_controlBrushes) {
        if (registered == controlId) {
            return brush;
        }
    }
    return {};
}

void ScreenBase::colourStatic(StaticText& control) const {
    const int controlId = controlIdOf(control);
    // Starts from the control's present style, so only the colour changes and the rest of the
    // style is kept.
    CaptionStyle style = control.captionStyle();
    style.color = m_env.styles.color(staticColorRole(controlId));
    control.setCaptionStyle(style);
    control.setBackground(controlBrush(controlId));
}

void ScreenBase::setUpScrolling(int contentHeight) {
    m_scroll.setUp(m_env.clientSize.height(), contentHeight);
}

void ScreenBase::showScrollBar() {
    // The range comes from setUpScrolling(), which therefore has to be called first; content that
    // fits gets no bar.
    if (!m_scroll.scrolls()) {
        return;
    }
    if (m_scrollBar == nullptr) {
        m_scrollBar = new ScreenScrollBar(
            [this](ScrollRequest request, int boxPosition) { scrollBy(request, boxPosition); },
            this);
    }
    placeScrollBar();
}

QScrollBar* ScreenBase::scrollBar() const {
    return m_scrollBar;
}

void ScreenBase::scrollBy(ScrollRequest request, int boxPosition) {
    const int offset = m_scroll.apply(request, boxPosition);
    if (m_scrollBar != nullptr) {
        m_scrollBar->showPosition(m_scroll.position());
    }
    if (offset != 0) {
        // Content moves against the position: an offset of 30 shifts the controls 30 pixels up.
        m_client->scroll(0, -offset);
        // The background stays in place: only the controls move.
        m_client->update();
    }
}

void ScreenBase::releaseScreen() {
    m_backgroundBitmap = QImage();
    m_controlBrushes.clear();
}

// Calling done() directly ends the screen too, but leaves the background and brushes in memory
// until the screen is destroyed.
void ScreenBase::endScreen(int code) {
    releaseScreen();
    done(code);
}

void ScreenBase::done(int code) {
    // Both steps come before QDialog::done(), which hides the dialog and emits its signals:
    // whoever reacts to them finds the screen gone from openScreens(), and a close event arriving
    // meanwhile does not end it twice.
    m_ending = true;
    unregister();
    QDialog::done(code);
}

void ScreenBase::setVisible(bool visible) {
    // The window hears only of real changes; a repeated show or hide goes straight to the dialog.
    if (visible == isVisible()) {
        QDialog::setVisible(visible);
        return;
    }
    ScreenWindow& window = ScreenWindow::instance();
    if (visible) {
        window.screenShowing(*this);
    }
    QDialog::setVisible(visible);
    if (visible) {
        window.screenShown(*this);
    } else {
        window.screenHidden(*this);
    }
}

void ScreenBase::rememberFocus() {
    QWidget* focused = QApplication::focusWidget();
    // isAncestorOf() is false for the screen itself, so focus on the bare screen is not
    // remembered.
    m_coveredFocus = focused != nullptr && isAncestorOf(focused) ? focused : nullptr;
}

namespace {

bool canTakeFocus(const QWidget& widget) {
    return widget.isVisible() && widget.isEnabled();
}

} // namespace

void ScreenBase::takeFocus() {
    // The QPointer is null if the widget was deleted while the screen was covered. A widget hidden
    // or disabled in the meantime is passed over as well.
    QWidget* target = m_coveredFocus.data();
    m_coveredFocus = nullptr;
    if (target == nullptr || !canTakeFocus(*target)) {
        target = focusWidget();
    }
    if (target == nullptr || target == this || !isAncestorOf(target) || !canTakeFocus(*target)) {
        target = nextTabStop(*this, nullptr, true);
    }
    (target != nullptr ? target : this)->setFocus(Qt::OtherFocusReason);
}

bool ScreenBase::focusNextPrevChild(bool next) {
    // The screens below share the window: only this one's controls count, in reading order.
    QWidget* target = nextTabStop(*this, QApplication::focusWidget(), next);
    if (target == nullptr) {
        return false;
    }
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    scrollIntoView(*target);
    return true;
}

void ScreenBase::scrollIntoView(const QWidget& control) {
    if (!m_scroll.scrolls() || !m_client->isAncestorOf(&control)) {
        return;
    }
    // Mapped because the control may be nested deeper than a direct child. QRect::bottom() is the
    // last row inside, hence the + 1 below: with 300 visible rows, a control at 290 of height 40
    // has bottom 329 and needs a move of 30. One at 50 of height 400 would need 150, but moves
    // only 50, so its top stays in view.
    const QRect place(control.mapTo(m_client, QPoint(0, 0)), control.size());
    const int visibleHeight = m_client->height();
    int by = 0;
    if (place.top() < 0) {
        by = place.top();
    } else if (place.bottom() >= visibleHeight) {
        // Its bottom edge to the client's, but never its top out of view.
        by = std::min(place.bottom() + 1 - visibleHeight, place.top());
    }
    if (by != 0) {
        scrollBy(ScrollRequest::BoxReleased, m_scroll.position() + by);
    }
}

void ScreenBase::closeEvent(QCloseEvent* event) {
    event->accept();
    if (m_ending) {
        return;
    }
    // The screen below (the owner) gets the same request, queued, so the chain of open screens
    // ends from the top down.
    auto& screens = registry();
    // The neighbour is looked up before endScreen(), which takes this screen off the list and so
    // invalidates the iterator. The bottom screen has nothing below it and ends the chain;
    // postEvent() takes ownership of the new event.
    const auto self = std::find(screens.begin(), screens.end(), this);
    if (self != screens.end() && self != screens.begin()) {
        QCoreApplication::postEvent(*(self - 1), new QCloseEvent);
    }
    endScreen(endcode::closed);
}

void ScreenBase::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_F1:
        if (m_softKeyBar != nullptr) {
            m_softKeyBar->press(0);
        }
        break;
    case Qt::Key_F2:
        if (m_softKeyBar != nullptr) {
            m_softKeyBar->press(1);
        }
        break;
    case Qt::Key_F5:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter is the action key on the desktop; a field that takes Enter itself (a multi-line
        // one) keeps it.
        handleActionKey();
        break;
    case Qt::Key_Escape:
        // Consumed: it does not end the screen (the dialog would reject).
        break;
    default:
        QDialog::keyPressEvent(event);
        return;
    }
    // Reached by each key handled above, even F1 or F2 without a soft-key bar; the default case
    // returns earlier and leaves acceptance to QDialog.
    event->accept();
}

} // namespace velotrix
