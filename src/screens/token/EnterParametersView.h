// The password and parameters screen: the local password, and for the signature applications
// the data fields, before the token computes a one-time password or a signature or reads its
// information. The decisions live in EnterParametersRules; this class places the rows, runs
// the checks and the facade calls and shows their messages. It always ends with code 0.
#pragma once

#include "screens/token/EnterMode.h"
#include "screens/token/EnterParametersRules.h"
#include "shell/InputScreen.h"

#include <QString>
#include <vector>

namespace velotrix {

class Application;
class InputField;
struct GeneratedCode;

namespace enterparameterscontrol {
inline constexpr int passwordLabel = 1010;
inline constexpr int passwordField = 1011;
// index 0 is data field 1.
constexpr int dataLabel(int index) {
    return 1031 + index;
}
constexpr int dataField(int index) {
    return 1041 + index;
}
} // namespace enterparameterscontrol

class EnterParametersView : public InputScreen {
    Q_OBJECT

public:
    EnterParametersView(Application& app, EnterMode mode, QWidget* parent = nullptr);
    ~EnterParametersView() override;

    EnterMode mode() const { return m_mode; }
    // Signature modes: the password was accepted and the data rows are shown.
    bool inDataStage() const { return m_dataStage; }

protected:
    void layoutInputs() override;
    void next() override;
    QWidget* firstField() const override;
    // The rows, and in the data stage the scroll range they need.
    void relayoutScreen() override;

private:
    void nextPasswordStage();
    void nextDataStage();
    void runWithoutPassword();
    void enterDataStage();
    void presentCode(const GeneratedCode& code, const DataFields& values);
    void openTokenInformation(const TokenInformation& info);
    // Shows the message; closes the screen when the failure left it nothing to do.
    void handleFailure(EnterOperation operation, int result);
    void showScreenMessage(const QString& text);
    int dataContentHeight() const;

    Application& m_app;
    EnterMode m_mode;
    bool m_usesPassword;
    int m_minPasswordLength;
    int m_shownDataFields;
    bool m_dataStage = false;
    QString m_acceptedPassword;
    InputRows* m_passwordRows = nullptr;
    InputField* m_passwordField = nullptr;
    InputRows* m_dataRows = nullptr;
    std::vector<InputField*> m_dataFields;
};

} // namespace velotrix
