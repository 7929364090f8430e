/*
 * Holds the mode of the time synchronisation screen and changes it before returning, so the caller
 * only has to redraw and act on the answer.
 */
#include "screens/online/SynchronizeTimeChoice.h"

namespace velotrix {

TextKey SynchronizeTimeChoice::title() const {
    return choiceShown() ? TextKey::SelectSynchronizeTimeViewTextTitle
                         : TextKey::SynchronizeTimeManualViewTextTitle;
}

bool SynchronizeTimeChoice::select(SyncMode choice) {
    // ManualEntry is refused here because it is entered through next() alone.
    if (!choiceShown() || choice == SyncMode::ManualEntry || choice == m_mode) {
        return false;
    }
    m_mode = choice;
    return true;
}

SyncNext SynchronizeTimeChoice::next() {
    switch (m_mode) {
    case SyncMode::Automatic:
        return SyncNext::RunAutomatic;
    case SyncMode::Manual:
        m_mode = SyncMode::ManualEntry;
        return SyncNext::ShowManualEntry;
    case SyncMode::ManualEntry:
        break;
    }
    return SyncNext::RunManual;
}

SyncBack SynchronizeTimeChoice::back() {
    // Without a time server there is no choice to return to.
    if (m_mode != SyncMode::ManualEntry || !m_timeServer) {
        return SyncBack::EndScreen;
    }
    m_mode = SyncMode::Manual;
    return SyncBack::ShowChoice;
}

} // namespace velotrix
