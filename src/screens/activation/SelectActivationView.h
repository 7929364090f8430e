// The entry point of every activation: the choice between online ("Automatic") and offline
// ("Manual") activation, or, when the customization enables only one, that activation screen
// at once. Ends with 2 once the token is activated, 0 for Back, 4 for Exit (the program
// ends).
//
// Online activation is not available yet: choosing Automatic (or a customization that enables
// only online activation) shows the server connection failure message instead.
#pragma once

#include "screens/ChoiceRows.h"
#include "screens/ChoiceSelection.h"
#include "screens/activation/ActivationChoice.h"
#include "shell/ScreenBase.h"

#include <array>

namespace velotrix {

class Application;
class ChoiceEntry;
class StaticText;

class SelectActivationView : public ScreenBase {
    Q_OBJECT

public:
    explicit SelectActivationView(Application& app, QWidget* parent = nullptr);

    // Set before the screen is shown: true for "Re-Activate", false when the token must be
    // activated before anything else.
    void setReactivation(bool reactivation) { m_reactivation = reactivation; }
    bool reactivation() const { return m_reactivation; }

    ActivationMode selection() const { return static_cast<ActivationMode>(m_selection.selected()); }

protected:
    void layoutScreen() override;
    void relayoutScreen() override;
    void handleCommand(int commandId) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layoutChoice();
    ChoiceRows rows() const;
    void openAtOnce(ActivationMode mode);
    // Opens the activation screen of mode; its end code.
    int openActivation(ActivationMode mode);
    void drawSelection();

    Application& m_app;
    bool m_reactivation = false;
    ChoiceSelection m_selection{activationModeCount};
    StaticText* m_caption = nullptr;
    std::array<ChoiceEntry*, activationModeCount> m_entries{};
};

} // namespace velotrix
