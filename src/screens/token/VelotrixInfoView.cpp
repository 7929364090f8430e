#include "screens/token/VelotrixInfoView.h"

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
    const TitleBar* title = createTitleBar(catalogue.text(TextKey::VelotrixInfoViewTextTitle),
                                           catalogue.image(image), catalogue.builtinPicture(image));
    setSoftKeys(command::done);

    const QString text = tokenInfoText(m_info, m_app.tokenStore(), catalogue);
    CaptionStyle style = captionStyleOf(env.styles, StyleSlot::TextMessage);
    style.wordWrap = true;
    const int top = title->height();
    const int width = env.clientSize.width() - 2 * formSideMargin;
    const QRect needed =
        QFontMetrics(style.font)
            .boundingRect(QRect(0, 0, width, std::numeric_limits<int>::max() / 2),
                          captionTextFlags(style.alignment) | Qt::TextWordWrap, text);
    const int height = std::max(env.clientSize.height() - top, needed.height());
    const QRect area(formSideMargin, top, width, height);

    auto* control = new StaticText(text, area, client(), velotrixinfocontrol::text);
    control->setCaptionStyle(style);
    addControlBrush(velotrixinfocontrol::text);
    setUpScrolling(area.bottom() + 1 + textBottomMargin);
    showScrollBar();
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
