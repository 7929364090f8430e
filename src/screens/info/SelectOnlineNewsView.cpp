/*
 * Lists the usable news links and opens the selected one after a confirmation; a single link skips
 * the list. layoutScreen fills m_entries and sizes the selection to match, and m_rows holds the
 * controls in the same order, so one position serves all three. Taps, the Next key and the
 * single-link case all end in openEntry, which shows the confirmation, has the link opened and
 * reports a failure. In the list case the screen stays open afterwards until Back.
 */
#include "screens/info/SelectOnlineNewsView.h"

#include "screens/ControlPlacing.h"
#include "screens/ResultView.h"
#include "screens/ScreenMessages.h"
#include "shell/Application.h"
#include "shell/FormControls.h"
#include "ui/ChoiceEntry.h"
#include "ui/TitleBar.h"

#include <QKeyEvent>

namespace velotrix {

SelectOnlineNewsView::SelectOnlineNewsView(Application& app, QWidget* parent)
    : ScreenBase(ScreenId::SelectOnlineNewsView, app.screenEnvironment(), parent), m_app(app) {}

void SelectOnlineNewsView::layoutScreen() {
    m_entries = usableNewsEntries(m_app.document());
    // The selection is rebuilt here because the number of entries is known only once the document
    // has been read.
    m_selection = ChoiceSelection(static_cast<int>(m_entries.size()));
    if (m_entries.size() == 1) {
        // Once the modal loop runs, so that the confirmation lies over this screen, which ends
        // after it without showing anything of its own.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // A false result means the message was closed by the system, and this screen then
                // sets no end code of its own.
                if (openEntry(0)) {
                    endScreen(endcode::left);
                }
            },
            Qt::QueuedConnection);
        return;
    }

    const ScreenEnvironment& env = environment();
    const CustomCatalog& catalogue = env.catalogue;
    createTitleBar(catalogue.text(TextKey::SelectOnlineNewsViewTextTitle),
                   catalogue.image(ImageKey::VelotrixAboutViewImageOnlineNews),
                   catalogue.builtinPicture(ImageKey::VelotrixAboutViewImageOnlineNews));
    const ChoiceRows places = rows();
    m_caption = addLabelText(
        *this, catalogue.label(LabelKey::SelectOnlineNewsViewLabelSelectSectionTitle).text,
        places.caption, newsCaptionControlId);

    // The row's identifier is the entry's command, not its position, so a tap has to be translated
    // by newsPosition.
    for (std::size_t index = 0; index < m_entries.size(); ++index) {
        const NewsEntry& entry = m_entries[index];
        auto* row =
            new ChoiceEntry(catalogue.label(entry.link.menuLabel).text, places.entries[index],
                            client(), entry.command, env.styles, catalogue.borderColor());
        row->setSourceBackground(backgroundBitmap());
        connect(row, &ChoiceEntry::tapped, this, [this](int id) { handleCommand(id); });
        m_rows.push_back(row);
    }
    drawSelection();

    setSoftKeys(command::back, command::next);
}

// Needs the title bar, whose height it reads, and m_entries, whose size sets the number of places.
// Both are ready before layoutScreen calls it.
ChoiceRows SelectOnlineNewsView::rows() const {
    const ScreenEnvironment& env = environment();
    return choiceRows(env.clientSize.width(), titleBar()->height(),
                      env.styles.height(StyleSlot::Label), env.styles.height(StyleSlot::Menu),
                      static_cast<int>(m_entries.size()));
}

// Places and rows are matched by index, which holds because neither list changes between layout
// and relayout.
void SelectOnlineNewsView::relayoutScreen() {
    if (m_caption == nullptr) {
        return; // one entry: its confirmation came at once and the list is not shown
    }
    const ChoiceRows places = rows();
    placeText(*m_caption, places.caption, environment().styles, StyleSlot::Label);
    for (std::size_t index = 0; index < m_rows.size(); ++index) {
        placeChoice(*m_rows[index], places.entries[index], *this);
    }
}

void SelectOnlineNewsView::handleCommand(int commandId) {
    if (commandId == command::back) {
        endScreen(endcode::left);
        return;
    }
    // Next takes the selected position, while a tap's command is looked up. With entries for 1060
    // and 1062, command 1062 gives position 1. An unknown command gives -1, which the range check
    // drops, as it does any position when the list is empty.
    const int position =
        commandId == command::next ? m_selection.selected() : newsPosition(m_entries, commandId);
    if (position >= 0 && position < static_cast<int>(m_entries.size())) {
        openEntry(position);
    }
}

// Selecting first makes a tapped row the marked one while the confirmation is open. The caller
// must pass a valid position, as it indexes m_entries directly. In the single-link case there are
// no rows and the drawing has nothing to mark.
bool SelectOnlineNewsView::openEntry(int position) {
    m_selection.select(position);
    drawSelection();
    const NewsEntry& entry = m_entries[static_cast<std::size_t>(position)];
    const MessageContent confirmation = newsConfirmation(environment().catalogue, entry);
    int code = showMessage(environment(), confirmation, this);
    // openConfirmedLink receives the confirmation's end code along with the link, so the answer
    // given there takes part in the decision. On failure the second message's code replaces the
    // first, so a system close during either message is noticed below.
    if (openConfirmedLink(entry.link, code, m_app.linkOpener()) == LinkOpening::Failed) {
        code = showMessage(
            environment(),
            linkFailureMessage(confirmation, environment().catalogue, linkAddress(entry.link.url)),
            this);
    }
    if (code == endcode::closed) {
        return false;
    }
    // The rows are drawn again because the list is visible once more after the nested messages.
    drawSelection();
    return true;
}

// The event goes on to the base class whether or not it moved the selection.
void SelectOnlineNewsView::keyPressEvent(QKeyEvent* event) {
    if (moveSelectionByKey(m_selection, event->key())) {
        drawSelection();
    }
    ScreenBase::keyPressEvent(event);
}

void SelectOnlineNewsView::drawSelection() {
    drawChoiceStates(m_rows, m_selection.selected());
}

} // namespace velotrix
