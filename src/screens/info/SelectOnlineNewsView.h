// The provider's news links (news pages, services, a telephone number): the usable ones as a
// list, each opened after a confirmation. With exactly one usable entry its confirmation comes
// at once and the list is never shown. Ends with 0.
#pragma once

#include "screens/ChoiceRows.h"
#include "screens/ChoiceSelection.h"
#include "screens/info/NewsEntries.h"
#include "shell/ScreenBase.h"

#include <vector>

namespace velotrix {

class Application;
class ChoiceEntry;
class StaticText;

class SelectOnlineNewsView : public ScreenBase {
    Q_OBJECT

public:
    explicit SelectOnlineNewsView(Application& app, QWidget* parent = nullptr);

protected:
    void layoutScreen() override;
    void relayoutScreen() override;
    void handleCommand(int commandId) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Confirms and opens the entry at position; false when the system closed the confirmation.
    bool openEntry(int position);
    void drawSelection();
    ChoiceRows rows() const;

    Application& m_app;
    std::vector<NewsEntry> m_entries;
    ChoiceSelection m_selection{0};
    StaticText* m_caption = nullptr;
    std::vector<ChoiceEntry*> m_rows;
};

} // namespace velotrix
