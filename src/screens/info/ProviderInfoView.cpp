#include "screens/info/ProviderInfoView.h"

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
    const TitleBar* title =
        createTitleBar(catalogue.text(TextKey::ProviderInfoViewTextTitle),
                       catalogue.image(ImageKey::VelotrixAboutViewImageProviderInfo),
                       catalogue.builtinPicture(ImageKey::VelotrixAboutViewImageProviderInfo));

    const QString text = providerInformationText(catalogue);
    CaptionStyle style = captionStyleOf(env.styles, StyleSlot::TextMessage);
    style.wordWrap = true;
    const int top = title->height();
    const int width = env.clientSize.width();
    // From under the title bar to the bottom edge, or as far as the text reaches.
    const QRect needed =
        QFontMetrics(style.font)
            .boundingRect(QRect(0, 0, width, 0),
                          captionTextFlags(style.alignment) | Qt::TextWordWrap, text);
    const int height = std::max(env.clientSize.height() - top, needed.height());

    auto* area =
        new StaticText(text, QRect(0, top, width, height), client(), providerTextControlId);
    area->setCaptionStyle(style);
    addControlBrush(providerTextControlId);

    setSoftKeys(command::done);

    setUpScrolling(top + height + scrollEndMargin);
    showScrollBar();
}

void ProviderInfoView::handleCommand(int commandId) {
    if (commandId == command::done || commandId == command::back || commandId == command::next) {
        endScreen(endcode::left);
    }
}

} // namespace velotrix
