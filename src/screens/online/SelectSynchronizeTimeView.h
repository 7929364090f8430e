// Time synchronisation: the choice between the provider's time server ("Automatic") and a GMT
// date and time the user types ("Manual"), and the manual entry with its date and time
// pickers preset to the token's time. Without a time server the screen opens on the manual
// entry. Ends with 1 once a shift is stored and when the user leaves it.
#pragma once

#include "screens/online/SynchronizeTimeChoice.h"
#include "shell/ScreenBase.h"

namespace velotrix {

class Application;
class StaticText;
class ChoiceEntry;
class TimeField;
class TitleBar;
struct GmtDateTime;
struct OnlineMessage;

class SelectSynchronizeTimeView : public ScreenBase {
    Q_OBJECT

public:
    explicit SelectSynchronizeTimeView(Application& app, QWidget* parent = nullptr);

    SyncMode mode() const { return m_choice.mode(); }

protected:
    void layoutScreen() override;
    void relayoutScreen() override;
    void handleCommand(int commandId) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void tap(SyncMode choice);
    void next();
    void back();
    // Shows the rows and the title of the mode and draws the marks of the choice.
    void showMode();
    // The date and time of the pickers, read as GMT.
    GmtDateTime enteredTime() const;
    void showOnlineMessage(const OnlineMessage& message);

    Application& m_app;
    SynchronizeTimeChoice m_choice;
    TitleBar* m_title = nullptr;
    StaticText* m_sectionTitle = nullptr;
    ChoiceEntry* m_automatic = nullptr;
    ChoiceEntry* m_manual = nullptr;
    StaticText* m_gmtTitle = nullptr;
    TimeField* m_date = nullptr;
    TimeField* m_time = nullptr;
};

} // namespace velotrix
