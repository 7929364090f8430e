/*
 * Offers online or offline activation and runs the chosen screen as a nested modal one, or runs an
 * activation screen directly when activationStart asks for that. Both ways go through
 * openActivation, and activationEndCode then turns the nested end code into this screen's own, or
 * into nothing. The reactivation flag influences the soft keys, the nested screen and the end
 * codes, so it has to be set before the screen is shown. The position of a row equals the numeric
 * value of its ActivationMode, which links the selection, the labels and the entries.
 */
#include "screens/activation/SelectActivationView.h"

#include "screens/ControlPlacing.h"
#include "screens/activation/OfflineActivationView.h"
#include "screens/online/OnlineActivationView.h"
#include "shell/Application.h"
#include "shell/FormControls.h"
#include "ui/ChoiceEntry.h"
#include "ui/TitleBar.h"

#include <QKeyEvent>

namespace velotrix {

namespace {

// The returned identifier is both the row's control id and the command its tap sends;
// handleCommand turns it back into the mode.
int entryCommand(ActivationMode mode) {
    return mode == ActivationMode::Automatic ? activationcontrol::automatic
                                             : activationcontrol::manual;
}

} // namespace

SelectActivationView::SelectActivationView(Application& app, QWidget* parent)
    : ScreenBase(ScreenId::SelectActivationView, app.screenEnvironment(), parent), m_app(app) {}

// In the two at-once cases no title bar, caption or rows are created. Other methods recognize that
// state by null pointers, so they must test them before touching these controls.
void SelectActivationView::layoutScreen() {
    const CustomizationDocument& document = m_app.document();
    switch (
        activationStart(document.onlineActivation.enabled, document.offlineActivation.enabled)) {
    case ActivationStart::OnlineAtOnce:
        openAtOnce(ActivationMode::Automatic);
        return;
    case ActivationStart::OfflineAtOnce:
        openAtOnce(ActivationMode::Manual);
        return;
    case ActivationStart::Choice:
        layoutChoice();
        return;
    }
}

void SelectActivationView::layoutChoice() {
    const ScreenEnvironment& env = environment();
    const CustomCatalog& catalogue = env.catalogue;
    createTitleBar(catalogue.text(TextKey::SelectActivationViewTextTitle),
                   catalogue.image(ImageKey::VelotrixSettingsViewImageReactivate),
                   catalogue.builtinPicture(ImageKey::VelotrixSettingsViewImageReactivate));
    // The title bar has to exist by now, because rows() reads its height.
    const ChoiceRows places = rows();
    m_caption = addLabelText(
        *this, catalogue.label(LabelKey::SelectActivationViewLabelSelectSectionTitle).text,
        places.caption, activationcontrol::caption);

    const std::array<LabelKey, activationModeCount> labels{
        LabelKey::SelectActivationViewLabelOnlineMenu,
        LabelKey::SelectActivationViewLabelOfflineMenu};
    // The index is cast to the mode, so the labels have to stand in the order of the enum's
    // values. Swapping them would make a row open the other activation.
    for (std::size_t index = 0; index < labels.size(); ++index) {
        const auto mode = static_cast<ActivationMode>(index);
        auto* entry =
            new ChoiceEntry(catalogue.label(labels[index]).text, places.entries[index], client(),
                            entryCommand(mode), env.styles, catalogue.borderColor());
        entry->setSourceBackground(backgroundBitmap());
        connect(entry, &ChoiceEntry::tapped, this, [this](int id) { handleCommand(id); });
        m_entries[index] = entry;
    }
    drawSelection();

    setSoftKeys(choiceLeftCommand(m_reactivation), command::next);
}

// Computed anew from the current client size and style heights at each call, so the first layout
// and a later relayout place the rows by the same rule.
ChoiceRows SelectActivationView::rows() const {
    const ScreenEnvironment& env = environment();
    return choiceRows(env.clientSize.width(), titleBar()->height(),
                      env.styles.height(StyleSlot::Label), env.styles.height(StyleSlot::Menu),
                      activationModeCount);
}

void SelectActivationView::relayoutScreen() {
    if (m_caption == nullptr) {
        return; // an activation screen opened at once: nothing of this one is shown
    }
    const ChoiceRows places = rows();
    placeText(*m_caption, places.caption, environment().styles, StyleSlot::Label);
    for (std::size_t index = 0; index < m_entries.size(); ++index) {
        placeChoice(*m_entries[index], places.entries[index], *this);
    }
}

void SelectActivationView::openAtOnce(ActivationMode mode) {
    // Once the modal loop runs, so that this screen owns the activation screen and ends after
    // it; nothing of its own is shown.
    QMetaObject::invokeMethod(
        this,
        [this, mode] {
            // The second argument is true here and false in handleCommand, so the mapping can tell
            // a directly opened activation from one chosen in the list. An empty result ends
            // nothing.
            if (const auto code = activationEndCode(openActivation(mode), true, m_reactivation)) {
                endScreen(*code);
            }
        },
        Qt::QueuedConnection);
}

// The nested screen lives on the stack and is destroyed when this returns, before the caller acts
// on its end code. The reactivation flag must be passed on before exec(), which blocks until that
// screen ends.
int SelectActivationView::openActivation(ActivationMode mode) {
    if (mode == ActivationMode::Automatic) {
        OnlineActivationView view(m_app, this);
        view.setReactivation(m_reactivation);
        return view.exec();
    }
    OfflineActivationView view(m_app, this);
    view.setReactivation(m_reactivation);
    return view.exec();
}

// A tap selects its row, redraws and then runs the Next command, so a tap and the soft key share
// one path. For example, tapping the manual row selects Manual, and Next then reads that selection
// and opens the offline screen.
void SelectActivationView::handleCommand(int commandId) {
    switch (commandId) {
    case activationcontrol::automatic:
    case activationcontrol::manual:
        m_selection.select(commandId == activationcontrol::automatic
                               ? static_cast<int>(ActivationMode::Automatic)
                               : static_cast<int>(ActivationMode::Manual));
        drawSelection();
        handleCommand(command::next);
        break;
    case command::next:
        // An empty optional leaves the choice open with its selection unchanged, so the user can
        // pick again.
        if (const auto code =
                activationEndCode(openActivation(selection()), false, m_reactivation)) {
            endScreen(*code);
        }
        break;
    case command::back:
        endScreen(endcode::left);
        break;
    case command::exit:
        endScreen(endcode::exit);
        break;
    default:
        break;
    }
}

void SelectActivationView::keyPressEvent(QKeyEvent* event) {
    // Escape does not go through command::back: its end code depends on whether this is a
    // reactivation, while Back ends with endcode::left. Returning here keeps the key from the base
    // class.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        endScreen(choiceCancelEndCode(m_reactivation));
        return;
    }
    // layoutChoice creates the entries together, so the first one stands for them all; it is null
    // when an activation was opened at once. The key still goes to the base class after moving the
    // selection.
    if (m_entries[0] != nullptr) {
        if (moveSelectionByKey(m_selection, event->key())) {
            drawSelection();
        }
    }
    ScreenBase::keyPressEvent(event);
}

void SelectActivationView::drawSelection() {
    drawChoiceStates(m_entries, m_selection.selected());
}

} // namespace velotrix
