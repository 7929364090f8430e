// The decisions of the time synchronisation screen, apart from its widgets: its three modes
// (the choice with Automatic or Manual selected, and the manual entry), what selecting, Next
// and Back do in each, and which rows and title each mode shows.
#pragma once

#include "custom/CustomCatalog.h"

namespace velotrix {

enum class SyncMode {
    Automatic = 0,   // the choice, Automatic selected
    Manual = 1,      // the choice, Manual selected
    ManualEntry = 2, // the GMT date and time pickers
};

// Control identifiers of the rows; a tap on a choice sends its identifier as the command.
namespace synccontrol {
inline constexpr int sectionTitle = 11049;
inline constexpr int automatic = 1050;
inline constexpr int manual = 1051;
inline constexpr int dateField = 1052;
inline constexpr int timeField = 1053;
inline constexpr int gmtTitle = 1054;
} // namespace synccontrol

// The display format of the time picker; the date picker shows yyyy-MM-dd.
inline constexpr char syncTimeFormat[] = "HH:mm:ss";
inline constexpr char syncDateFormat[] = "yyyy-MM-dd";

enum class SyncNext {
    RunAutomatic,    // ask the time server; the screen ends once the shift is stored
    ShowManualEntry, // the mode is now ManualEntry
    RunManual,       // store the shift of the entered time; the screen ends once it is stored
};

enum class SyncBack {
    EndScreen,  // end with 1
    ShowChoice, // the mode is now Manual
};

class SynchronizeTimeChoice {
public:
    // Without a time server (its address is empty) there is nothing to choose: the screen
    // opens on the manual entry and Back there ends it.
    explicit SynchronizeTimeChoice(bool timeServerConfigured)
        : m_timeServer(timeServerConfigured) {}

    SyncMode mode() const { return m_mode; }
    bool timeServerConfigured() const { return m_timeServer; }
    bool choiceShown() const { return m_mode != SyncMode::ManualEntry; }
    TextKey title() const;

    // Selects Automatic or Manual in the choice; ignored in the manual entry. True when the
    // selection changed.
    bool select(SyncMode choice);
    // Up selects Automatic when Manual is selected, Down Manual when Automatic is. True when
    // the selection changed.
    bool moveUp() { return m_mode == SyncMode::Manual && select(SyncMode::Automatic); }
    bool moveDown() { return m_mode == SyncMode::Automatic && select(SyncMode::Manual); }

    SyncNext next();
    SyncBack back();

private:
    bool m_timeServer;
    SyncMode m_mode = SyncMode::Automatic;
};

} // namespace velotrix
