/*
 * Lets the user synchronise the token's time, with two sets of rows laid over the same area and
 * one set visible at a time. Soft keys and taps arrive in handleCommand, and m_choice decides what
 * each means in the current mode. This class carries the decision out: it runs the automatic or
 * manual synchronisation, shows the message that comes back, or ends the screen. Whenever m_choice
 * may have changed mode or selection, showMode must follow, because the widgets hold no mode of
 * their own.
 */
#include "screens/online/SelectSynchronizeTimeView.h"

#include "online/TimeSynchronization.h"
#include "screens/ChoiceSelection.h"
#include "screens/ControlPlacing.h"
#include "screens/ResultView.h"
#include "screens/online/OnlineScreens.h"
#include "shell/Application.h"
#include "shell/FormControls.h"
#include "ui/ChoiceEntry.h"
#include "ui/FormRows.h"
#include "ui/TimeField.h"
#include "ui/TitleBar.h"

#include <QDate>
#include <QKeyEvent>
#include <QPalette>
#include <QTime>

namespace velotrix {

namespace {

// The rectangles of both modes, computed together so that the first layout and a relayout place
// the rows by the same rule.
struct SyncPlaces {
    QRect sectionTitle;
    QRect automatic;
    QRect manual;
    QRect gmtTitle;
    QRect date;
    QRect time;
};

// The choice's rows under the title bar, and the manual entry's rows in their place.
SyncPlaces syncPlaces(int width, int titleHeight, const StyleCache& styles) {
    SyncPlaces places;
    RowColumn choice(titleHeight, 0, width);
    places.sectionTitle = choice.next(styles.height(StyleSlot::Label));
    places.automatic = choice.next(styles.height(StyleSlot::Menu));
    places.manual = choice.next(styles.height(StyleSlot::Menu));
    // A second column from the same top edge: the first row of each has the Label height, so
    // gmtTitle gets the same rectangle as sectionTitle.
    RowColumn manual(titleHeight, 0, width);
    places.gmtTitle = manual.next(styles.height(StyleSlot::Label));
    places.date = manual.next(styles.height(StyleSlot::TextField));
    places.time = manual.next(styles.height(StyleSlot::TextField));
    return places;
}

} // namespace

// The choice is offered only if the configured address is not empty after toAddress; this is
// settled once, for the life of the screen.
SelectSynchronizeTimeView::SelectSynchronizeTimeView(Application& app, QWidget* parent)
    : ScreenBase(ScreenId::SelectSynchronizeTimeView, app.screenEnvironment(), parent), m_app(app),
      m_choice(!toAddress(app.document().synchronizeTime.url).isEmpty()) {}

void SelectSynchronizeTimeView::layoutScreen() {
    const ScreenEnvironment& env = environment();
    const CustomCatalog& catalogue = env.catalogue;
    const StyleCache& styles = env.styles;
    const int width = env.clientSize.width();
    m_title = createTitleBar(
        catalogue.text(m_choice.title()),
        catalogue.image(ImageKey::VelotrixSettingsViewImageSynchronizeTime),
        catalogue.builtinPicture(ImageKey::VelotrixSettingsViewImageSynchronizeTime));

    const auto addTitle = [&](LabelKey key, QRect rect, int controlId) {
        return addLabelText(*this, catalogue.label(key).text, rect, controlId);
    };
    const auto addChoice = [&](LabelKey key, QRect rect, int controlId) {
        auto* entry = new ChoiceEntry(catalogue.label(key).text, rect, client(), controlId, styles,
                                      catalogue.borderColor());
        entry->setSourceBackground(backgroundBitmap());
        // A tap sends the entry's control id through handleCommand, the same way the soft keys
        // take. Tapping Manual, for example, sends 1051, which becomes tap(SyncMode::Manual).
        connect(entry, &ChoiceEntry::tapped, this, [this](int id) { handleCommand(id); });
        return entry;
    };
    const auto addPicker = [&](QRect rect, int controlId, const char* format) {
        auto* field = new TimeField(rect, client(), controlId);
        // UTC keeps the local time zone out of the picker: an hour that daylight saving skips
        // locally can still be entered.
        field->setTimeSpec(Qt::UTC);
        field->setDisplayFormat(QString::fromLatin1(format));
        field->setFont(styles.font(StyleSlot::TextField));
        QPalette colours = field->palette();
        colours.setColor(QPalette::Text, styles.color(StyleSlot::TextField));
        field->setPalette(colours);
        // The brush is added under the control's id before controlBrush looks it up by that id on
        // the next line.
        addControlBrush(controlId);
        field->setBackgroundBrush(controlBrush(controlId));
        return field;
    };

    const SyncPlaces places = syncPlaces(width, m_title->height(), styles);
    m_sectionTitle = addTitle(LabelKey::SelectSynchronizeTimeViewLabelSelectSectionTitle,
                              places.sectionTitle, synccontrol::sectionTitle);
    m_automatic = addChoice(LabelKey::SelectSynchronizeTimeViewLabelAutomaticMenu, places.automatic,
                            synccontrol::automatic);
    m_manual = addChoice(LabelKey::SelectSynchronizeTimeViewLabelManualMenu, places.manual,
                         synccontrol::manual);

    // The manual entry takes the place of the choice.
    m_gmtTitle = addTitle(LabelKey::SynchronizeTimeManualViewLabelGMTTimeSectionTitle,
                          places.gmtTitle, synccontrol::gmtTitle);
    m_date = addPicker(places.date, synccontrol::dateField, syncDateFormat);
    m_time = addPicker(places.time, synccontrol::timeField, syncTimeFormat);
    // Both pickers are named by the section title above them; their values tell them apart.
    m_date->setAccessibleName(m_gmtTitle->text());
    m_time->setAccessibleName(m_gmtTitle->text());

    // The token's time is only the starting value. The pickers do not run on, so the user's entry
    // is taken exactly as it stands when Next is pressed.
    const GmtDateTime tokenTime = currentTokenTime(m_app.tokenStore());
    m_date->setDate(QDate(tokenTime.year, tokenTime.month, tokenTime.day));
    m_time->setTime(QTime(tokenTime.hour, tokenTime.minute, tokenTime.second));

    setSoftKeys(command::back, command::next);

    // All rows exist by now, which showMode needs. Without a time server, the tap then takes the
    // normal path: Automatic becomes Manual by select, and next turns Manual into ManualEntry,
    // shows the pickers and focuses the date.
    showMode();
    if (!m_choice.timeServerConfigured()) {
        tap(SyncMode::Manual);
    }
}

// Places the rows of both modes, hidden ones included, so a later change of mode needs no new
// layout.
void SelectSynchronizeTimeView::relayoutScreen() {
    const StyleCache& styles = environment().styles;
    const SyncPlaces places =
        syncPlaces(environment().clientSize.width(), m_title->height(), styles);
    placeText(*m_sectionTitle, places.sectionTitle, styles, StyleSlot::Label);
    placeChoice(*m_automatic, places.automatic, *this);
    placeChoice(*m_manual, places.manual, *this);
    placeText(*m_gmtTitle, places.gmtTitle, styles, StyleSlot::Label);
    placeField(*m_date, places.date, styles.font(StyleSlot::TextField));
    placeField(*m_time, places.time, styles.font(StyleSlot::TextField));
}

void SelectSynchronizeTimeView::handleCommand(int commandId) {
    switch (commandId) {
    case synccontrol::automatic:
        tap(SyncMode::Automatic);
        break;
    case synccontrol::manual:
        tap(SyncMode::Manual);
        break;
    case command::next:
        next();
        break;
    case command::back:
        back();
        break;
    default:
        break;
    }
}

void SelectSynchronizeTimeView::keyPressEvent(QKeyEvent* event) {
    // A key only moves the mark; unlike a tap it does not go on to next. The event is passed to
    // the base class in either case.
    if (moveSelectionByKey(m_choice, event->key())) {
        showMode();
    }
    ScreenBase::keyPressEvent(event);
}

// Selects and goes on at once. The result of select is not used, because tapping the entry that is
// already marked must still start it: with Automatic marked at opening, a tap on it returns false
// from select and then runs the exchange. Taps are ignored while the pickers are shown.
void SelectSynchronizeTimeView::tap(SyncMode choice) {
    if (!m_choice.choiceShown()) {
        return;
    }
    m_choice.select(choice);
    showMode();
    next();
}

void SelectSynchronizeTimeView::next() {
    switch (m_choice.next()) {
    case SyncNext::RunAutomatic: {
        const SyncOutcome outcome = synchronizeAutomatically(
            m_app.document(), m_app.tokenStore(), waitingScreenOver(environment(), this));
        // Only a stored shift ends the screen. After anything else the choice stays up, with a
        // message if the outcome carries one, and Next can be pressed again.
        if (outcome.status == SyncStatus::Stored) {
            endScreen(endcode::back);
        } else if (outcome.message) {
            showOnlineMessage(*outcome.message);
        }
        break;
    }
    case SyncNext::ShowManualEntry:
        // m_choice has already switched to ManualEntry, so this call reveals the pickers before
        // the date takes the focus.
        showMode();
        m_date->setFocus(Qt::OtherFocusReason);
        break;
    case SyncNext::RunManual: {
        const SyncOutcome outcome =
            synchronizeManually(enteredTime(), m_app.tokenStore(), environment().catalogue);
        // When the shift is not stored the mode remains ManualEntry and the pickers keep their
        // values, so the user can correct them.
        if (outcome.status == SyncStatus::Stored) {
            endScreen(endcode::back);
        } else if (outcome.message) {
            showOnlineMessage(*outcome.message);
        }
        break;
    }
    }
}

// Returning to the choice does not reset the pickers: a time already typed is still there when the
// user picks Manual again.
void SelectSynchronizeTimeView::back() {
    switch (m_choice.back()) {
    case SyncBack::EndScreen:
        endScreen(endcode::back);
        break;
    case SyncBack::ShowChoice:
        showMode();
        break;
    }
}

void SelectSynchronizeTimeView::showMode() {
    const bool choice = m_choice.choiceShown();
    m_title->setText(environment().catalogue.text(m_choice.title()));
    // The list's type is spelled out because the rows are pointers to different widget classes,
    // from which a bare brace list could not deduce one type.
    for (QWidget* row : std::initializer_list<QWidget*>{m_sectionTitle, m_automatic, m_manual}) {
        row->setVisible(choice);
    }
    for (QWidget* row : std::initializer_list<QWidget*>{m_gmtTitle, m_date, m_time}) {
        row->setVisible(!choice);
    }
    // The marks are drawn only while the choice is visible. In ManualEntry neither comparison
    // would hold, and both entries would lose their mark.
    if (choice) {
        m_automatic->drawState(m_choice.mode() == SyncMode::Automatic);
        m_manual->drawState(m_choice.mode() == SyncMode::Manual);
    }
}

// Takes the date from one picker and the time from the other, ignoring the half that each does not
// display. Both work in UTC, so the parts need no conversion.
GmtDateTime SelectSynchronizeTimeView::enteredTime() const {
    const QDate date = m_date->date();
    const QTime time = m_time->time();
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

void SelectSynchronizeTimeView::showOnlineMessage(const OnlineMessage& message) {
    showMessage(environment(), onlineMessageContent(environment().catalogue, message), this);
}

} // namespace velotrix
