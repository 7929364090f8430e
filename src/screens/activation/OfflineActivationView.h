// Offline activation: the user types the serial number, the activation code (one or two
// parts), the local password of the new token and, for a token that wants one, the user id;
// the token type is the customization's static vector. Ends with 2 once the token is
// activated, 1 for Back; Exit ends with 4, which every opener passes up so that the program
// ends.
#pragma once

#include "screens/activation/OfflineActivationForm.h"
#include "shell/InputScreen.h"

#include <map>

namespace velotrix {

class Application;
class InputField;

class OfflineActivationView : public InputScreen {
    Q_OBJECT

public:
    explicit OfflineActivationView(Application& app, QWidget* parent = nullptr);

    // Set before the screen is shown: true when the user chose to reactivate the token.
    void setReactivation(bool reactivation) { m_reactivation = reactivation; }
    bool reactivation() const { return m_reactivation; }

protected:
    void layoutInputs() override;
    void next() override;
    QWidget* firstField() const override;

private:
    // Shows text on the message screen with this screen's title; false when the system closed
    // it, and this screen with it.
    bool showScreenMessage(const QString& text);
    void focusField(OfflineField field);
    QString fieldText(OfflineField field) const;

    Application& m_app;
    bool m_reactivation = false;
    OfflineForm m_form;
    std::map<OfflineField, InputField*> m_fields;
};

} // namespace velotrix
