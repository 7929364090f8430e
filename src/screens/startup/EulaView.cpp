/*
 * Shows the agreement read at construction and turns the user's answer into an end code. Whether
 * m_text holds a value decides the box's content, the soft keys and whether Accept is obeyed, so
 * the three agree.
 */
#include "screens/startup/EulaView.h"

#include "screens/ControlPlacing.h"
#include "screens/startup/AgreementText.h"
#include "shell/Application.h"
#include "ui/MultiLineInputField.h"
#include "ui/TitleBar.h"

#include <QKeyEvent>
#include <QTextOption>

namespace velotrix {

namespace {

constexpr int margin = 3; // pixels around the text box

// Centred leaves the switch and shares the final return with any value outside the enumeration.
Qt::Alignment alignmentOf(AlignmentCode code) {
    switch (code) {
    case AlignmentCode::Left:
        return Qt::AlignLeft;
    case AlignmentCode::Right:
        return Qt::AlignRight;
    case AlignmentCode::Centred:
        break;
    }
    return Qt::AlignHCenter;
}

} // namespace

EulaView::EulaView(Application& app, QWidget* parent)
    : ScreenBase(ScreenId::EulaView, app.screenEnvironment(), parent),
      m_text(readAgreementText(app.applicationDirectory().root())) {}

void EulaView::layoutScreen() {
    const ScreenEnvironment& env = environment();
    const CustomCatalog& catalogue = env.catalogue;
    const TitleBar* title = createTitleBar(catalogue.text(TextKey::VelotrixTitle),
                                           catalogue.image(ImageKey::VelotrixIcon),
                                           catalogue.builtinPicture(ImageKey::VelotrixIcon));

    // The title bar must exist before this, because boxRect takes its height.
    auto* field = new MultiLineInputField(boxRect(), client(), eulacontrol::text, env.styles);
    m_field = field;
    field->setReadOnly(true);
    field->setAccessibleName(title->text());
    field->setFont(env.styles.font(StyleSlot::TextField));
    QTextOption option = field->document()->defaultTextOption();
    option.setAlignment(alignmentOf(env.styles.alignmentCode(StyleSlot::TextField)));
    field->document()->setDefaultTextOption(option);
    field->setPlainText(m_text.value_or(QString::fromLatin1(agreementMissingNotice)));

    if (m_text) {
        setSoftKeys(command::decline, command::accept);
    } else {
        setSoftKeys(command::decline);
    }
}

// With a client area of 240 by 320 and a title bar 26 high, the box starts at (3, 29) and measures
// 234 by 288, leaving 3 pixels on each side.
QRect EulaView::boxRect() const {
    const QSize client = environment().clientSize;
    const int top = titleBar()->height();
    return {margin, top + margin, client.width() - 2 * margin, client.height() - top - 2 * margin};
}

void EulaView::relayoutScreen() {
    // The box keeps its text, cursor, selection and the line it is scrolled to.
    placeField(*m_field, boxRect(), environment().styles.font(StyleSlot::TextField));
}

void EulaView::handleCommand(int commandId) {
    // Accept is checked against m_text here as well, so the command has no effect without an
    // agreement, whatever sent it.
    if (commandId == command::accept && m_text) {
        endScreen(endcode::next);
    } else if (commandId == command::decline) {
        endScreen(endcode::exit);
    }
}

void EulaView::keyPressEvent(QKeyEvent* event) {
    // Escape is answered as Decline and does not reach the base class.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        handleCommand(command::decline);
        return;
    }
    ScreenBase::keyPressEvent(event);
}

} // namespace velotrix
