// The customize screen: asks for the address of a customization and has it downloaded and
// installed. Shown at start-up when no valid customization is installed. Ends with 2 after a
// successful download, 4 on Exit, 5 when closed by the system; after a failed or abandoned
// download the user stays here with the typed address.
#pragma once

#include "shell/InputScreen.h"

namespace velotrix {

class Application;
class InputField;

namespace customizecontrol {
inline constexpr int prompt = 1119;
inline constexpr int address = 1120;
} // namespace customizecontrol

// The longest address the field takes.
inline constexpr int maxAddressLength = 500;
// The fixed prompt (not taken from the catalogue).
inline constexpr char customizePromptText[] = "Enter URL";

class CustomizeView : public InputScreen {
    Q_OBJECT

public:
    explicit CustomizeView(Application& app, QWidget* parent = nullptr);

protected:
    void layoutInputs() override;
    void next() override;
    QWidget* firstField() const override;

private:
    Application& m_app;
    InputField* m_address = nullptr;
};

} // namespace velotrix
