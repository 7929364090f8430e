/*
 * Shows the token information as one wrapped text under the title bar. The text is built once, in
 * layoutScreen, from the values handed over before and from the token store; a relayout only
 * measures and places it again and refreshes the scroll bar. Each command it handles ends the
 * screen with the same code.
 */
#include "screens/token/VelotrixInfoView.h"

#include "screens/ControlPlacing.h"
#include "screens/token/TokenInfoText.h"
#include "shell/Application.h"
#include "ui/CaptionPainting.h"
#include "ui/FormRows.h"
#include "ui/StaticText.h"
#include "ui/TitleBar.h"

#include <QFontMetrics>
#include <algorithm>
#include <limits>

namespace velotrix {

namespace {
// The scroll range ends this far below the text area.
constexpr int textBottomMargin = 6;
} // namespace

VelotrixInfoView::VelotrixInfoView(Application& app, QWidget* parent)
    : ScreenBase(ScreenId::VelotrixInfoView, app.screenEnvironment(), parent), m_app(app) {}

void VelotrixInfoView::layoutScreen() {
    const ScreenEnvironment& env = environment();
    const CustomCatalog& catalogue = env.catalogue;
    const ImageKey image = ImageKey::VelotrixAboutViewImageVelotrixInfo;
    createTitleBar(catalogue.text(TextKey::VelotrixInfoViewTextTitle), catalogue.image(image),
                   catalogue.builtinPicture(image));
    setSoftKeys(command::done);

    CaptionStyle style = captionStyleOf(env.styles, StyleSlot::TextMessage);
    style.wordWrap = true;
    // The rectangle is empty because placeTextArea sets the real one, which it can only measure
    // once the text and the word-wrapping style are in place.
    m_area = new StaticText(tokenInfoText(m_info, m_app.tokenStore(), catalogue), QRect(), client(),
                            velotrixinfocontrol::text);
    m_area->setCaptionStyle(style);
    placeTextArea();
    addControlBrush(velotrixinfocontrol::text);
    showScrollBar();
}

void VelotrixInfoView::relayoutScreen() {
    placeTextArea();
    showScrollBar();
}

void VelotrixInfoView::placeTextArea() {
    const ScreenEnvironment& env = environment();
    const QFont& font = env.styles.font(StyleSlot::TextMessage);
    const int top = titleBar()->height();
    const int width = env.clientSize.width() - 2 * formSideMargin;
    // Only the width limits the wrapping. Half the int range leaves the height practically
    // unbounded without overflowing Qt's rectangle arithmetic.
    const QRect needed = QFontMetrics(font).boundingRect(
        QRect(0, 0, width, std::numeric_limits<int>::max() / 2),
        captionTextFlags(m_area->captionStyle().alignment) | Qt::TextWordWrap, m_area->text());
    // With a client height of 400 and a title bar of 40, a text 200 high gets 360, one 500 high
    // gets 500.
    const int height = std::max(env.clientSize.height() - top, needed.height());
    const QRect area(formSideMargin, top, width, height);
    placeText(*m_area, area, env.styles, StyleSlot::TextMessage);
    // QRect::bottom() is the last row inside, hence the 1: top 40 and height 500 give 539 + 1 + 6
    // = 546.
    setUpScrolling(area.bottom() + 1 + textBottomMargin);
}

void VelotrixInfoView::handleCommand(int commandId) {
    switch (commandId) {
    case command::done:
    case command::next:
    case command::back:
        endScreen(endcode::left);
        break;
    default:
        break;
    }
}

} // namespace velotrix
