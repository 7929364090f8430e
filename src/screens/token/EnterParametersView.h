// The password and parameters screen: the local password, and for the signature applications
// the data fields, before the token computes a one-time password or a signature or reads its
// information. The decisions live in EnterParametersRules; this class places the rows, runs
// the checks and the facade calls and shows their messages. It always ends with code 0.
#pragma once

#include "screens/token/EnterMode.h"
#include "screens/token/EnterParametersRules.h"
#include "shell/ScreenBase.h"

#include <QString>
#include <QTimer>
#include <vector>

namespace velotrix {

class Application;
class StaticText;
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

class EnterParametersView : public ScreenBase {
    Q_OBJECT

public:
    EnterParametersView(Application& app, EnterMode mode, QWidget* parent = nullptr);
    ~EnterParametersView() override;

    EnterMode mode() const { return m_mode; }
    // Signature modes: the password was accepted and the data rows are shown.
    bool inDataStage() const { return m_dataStage; }

protected:
    void layoutScreen() override;
    void handleCommand(int commandId) override;

private:
    void next();
    void nextPasswordStage();
    void nextDataStage();
    void runWithoutPassword();
    void enterDataStage();
    void presentCode(const GeneratedCode& code, const DataFields& values);
    void openTokenInformation(const TokenInformation& info);
    // Shows the message; closes the screen when the failure left it nothing to do.
    void handleFailure(EnterOperation operation, int result);
    void showScreenMessage(const QString& text);
    void focusFirstInput();
    // Ends the screen with 0, unless a screen it opened was closed by the system: the close
    // request that follows ends this one with 5 and passes on down the stack.
    void finish();
    void noteNestedEnd(int endCode);

    Application& m_app;
    EnterMode m_mode;
    bool m_usesPassword;
    int m_minPasswordLength;
    int m_shownDataFields;
    bool m_dataStage = false;
    bool m_finished = false;
    bool m_closedBySystem = false;
    QString m_acceptedPassword;
    StaticText* m_passwordLabel = nullptr;
    InputField* m_passwordField = nullptr;
    std::vector<StaticText*> m_dataLabels;
    std::vector<InputField*> m_dataFields;
    int m_dataContentHeight = 0;
    QTimer m_focusTimer;
};

} // namespace velotrix
