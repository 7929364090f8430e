/*
 * Shows the provider text in a single area below the title bar and scrolls when it does not fit.
 * Layout and relayout share placeTextArea, which measures the wrapped text, places the area and
 * sets the scroll range; the scroll bar is refreshed after that.
 */
#include "screens/info/ProviderInfoView.h"

#include "screens/ControlPlacing.h"
#include "screens/info/ProviderInformation.h"
#include "shell/Application.h"
#include "ui/StaticText.h"
#include "ui/TitleBar.h"

#include <QFontMetrics>
#include <algorithm>

namespace velotrix {

namespace {
// Space left under the text area at the end of the scroll range.
constexpr int scrollEndMargin = 6;
} // namespace

ProviderInfoView::ProviderInfoView(Application& app, QWidget* parent)
    : ScreenBase(ScreenId::ProviderInfoView, app.screenEnvironment(), parent) {}

void ProviderInfoView::layoutScreen() {
    const ScreenEnvironment& env = environment();
    const CustomCatalog& catalogue = env.catalogue;
    createTitleBar(catalogue.text(TextKey::ProviderInfoViewTextTitle),
                   catalogue.image(ImageKey::VelotrixAboutViewImageProviderInfo),
                   catalogue.builtinPicture(ImageKey::VelotrixAboutViewImageProviderInfo));

    CaptionStyle style = captionStyleOf(env.styles, StyleSlot::TextMessage);
    style.wordWrap = true;
    // Created with an empty rectangle, since the height is known only after measuring. The caption
    // style has to be set before placeTextArea, which reads its alignment for the measurement.
    m_area = new StaticText(providerInformationText(catalogue), QRect(), client(),
                            providerTextControlId);
    m_area->setCaptionStyle(style);
    placeTextArea();
    addControlBrush(providerTextControlId);

    setSoftKeys(command::done);
    showScrollBar();
}

void ProviderInfoView::relayoutScreen() {
    placeTextArea();
    showScrollBar();
}

void ProviderInfoView::placeTextArea() {
    const ScreenEnvironment& env = environment();
    const QFont& font = env.styles.font(StyleSlot::TextMessage);
    const int top = titleBar()->height();
    const int width = env.clientSize.width();
    // The rectangle fixes the width and has no height: with word wrap the measured text grows
    // downwards, and only the height of the result is used.
    const QRect needed = QFontMetrics(font).boundingRect(
        QRect(0, 0, width, 0),
        captionTextFlags(m_area->captionStyle().alignment) | Qt::TextWordWrap, m_area->text());
    // The area fills at least the space below the title bar. With a client height of 320 and a
    // title of 26, a text needing 100 gets 294, while one needing 400 gets 400 and a scroll range
    // of 26 + 400 + 6 = 432.
    const int height = std::max(env.clientSize.height() - top, needed.height());
    placeText(*m_area, QRect(0, top, width, height), env.styles, StyleSlot::TextMessage);
    setUpScrolling(top + height + scrollEndMargin);
}

void ProviderInfoView::handleCommand(int commandId) {
    // With nothing to confirm, the three commands end the screen alike; others are ignored.
    if (commandId == command::done || commandId == command::back || commandId == command::next) {
        endScreen(endcode::left);
    }
}

} // namespace velotrix
