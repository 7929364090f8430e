// Online activation in two stages. In the identifier stage the user types an identifier and
// the activation server is asked for the token's activation data behind a waiting screen; in
// the activation stage the user types the activation password from the provider and, when the
// token asks for them, a local password and a user id. Ends with 2 once the token is activated
// (the user id and the identifier stored, the time shift set from the server's time), 1 for
// Back; Exit ends with 4, which every opener passes up so that the program ends.
#pragma once

#include "screens/online/OnlineActivationForm.h"
#include "shell/InputScreen.h"

#include <map>

namespace velotrix {

class Application;
class InputField;

class OnlineActivationView : public InputScreen {
    Q_OBJECT

public:
    explicit OnlineActivationView(Application& app, QWidget* parent = nullptr);

    // Set before the screen is shown: true when the user chose to reactivate the token.
    void setReactivation(bool reactivation) { m_reactivation = reactivation; }
    bool reactivation() const { return m_reactivation; }

    OnlineStage stage() const { return m_stage; }
    // The answer that opened the activation stage; empty before it.
    const ActivationAnswer& answer() const { return m_answer; }
    // The token the activation data describes; meaningful in the activation stage.
    const ActivatedToken& token() const { return m_token; }

protected:
    void layoutInputs() override;
    void next() override;
    QWidget* firstField() const override;

private:
    void askServer(const QString& identifier);
    void activate(const QString& identifier);
    void startActivationStage();
    InputRows& addRows(const std::vector<OnlineRow>& rows);
    // Shows text on the message screen with this screen's title; false when the system closed
    // it, and this screen with it.
    bool showScreenMessage(const QString& text);
    void focusField(OnlineField field);
    QString fieldText(OnlineField field) const;

    Application& m_app;
    bool m_reactivation = false;
    OnlineStage m_stage = OnlineStage::Identifier;
    ActivationAnswer m_answer;
    int32_t m_timeShift = 0; // fixed when the answer arrived
    ActivatedToken m_token;
    const QWidget* m_title = nullptr; // the rows start at its bottom edge
    InputRows* m_identifierRows = nullptr;
    std::map<OnlineField, InputField*> m_fields;
};

} // namespace velotrix
