/*
 * Takes the password, and for the signature modes the data fields, then runs the token operation
 * of the mode and shows its outcome. Next goes to the password stage or the data stage according
 * to m_dataStage, which enterDataStage sets once the password is verified. The accepted password
 * is kept in a member for the signature made in the second stage. A token without a password skips
 * the typing: its first stage is queued at the end of the layout. Failures meet in handleFailure,
 * which decides between closing and another try.
 */
#include "screens/token/EnterParametersView.h"

#include "online/Links.h"
#include "online/ResultLinks.h"
#include "screens/ResultPresentation.h"
#include "screens/ResultView.h"
#include "screens/ScreenMessages.h"
#include "screens/token/VelotrixInfoView.h"
#include "shell/Application.h"
#include "store/ResultMessage.h"
#include "store/TokenSettings.h"
#include "ui/InputField.h"
#include "ui/TitleBar.h"

#include <QStringList>
#include <algorithm>

namespace velotrix {

namespace {

// The scroll range of the data stage ends this far below the last data row.
constexpr int dataStageBottomMargin = 32;

} // namespace

EnterParametersView::EnterParametersView(Application& app, EnterMode mode, QWidget* parent)
    : InputScreen(ScreenId::EnterParametersView, app.screenEnvironment(), {.back = endcode::left},
                  parent),
      m_app(app), m_mode(mode) {
    // These values are fixed for the life of the screen. The data field count sets the number of
    // rows in layoutInputs and the number of values checked in nextDataStage, so both must use the
    // same member.
    const TokenSettings settings = app.tokenStore().settings();
    m_usesPassword = settings.usesPassword();
    m_minPasswordLength = settings.minPasswordLength();
    m_shownDataFields = shownDataFieldCount(settings.dataFieldCount());
}

EnterParametersView::~EnterParametersView() {
    m_acceptedPassword.fill(QChar(u'\0'));
}

void EnterParametersView::layoutInputs() {
    const CustomCatalog& catalogue = environment().catalogue;
    const EnterModeEntries entries = enterModeEntries(m_mode);
    const TitleBar* title =
        createTitleBar(catalogue.text(entries.title), catalogue.image(entries.image),
                       catalogue.builtinPicture(entries.image));
    setSoftKeys(command::back, command::next);

    // Without a password both m_passwordRows and m_passwordField stay null, which the later
    // methods test for.
    if (m_usesPassword) {
        m_passwordRows = &addInputRows(*title);
        m_passwordField =
            m_passwordRows
                ->add({.label =
                           catalogue.label(LabelKey::EnterParametersViewLabelPasswordSectionTitle)
                               .text,
                       .labelId = enterparameterscontrol::passwordLabel,
                       .fieldId = enterparameterscontrol::passwordField,
                       .maxLength = static_cast<int>(passwordWidth),
                       .masked = true})
                .field;
    }
    if (hasDataStage(m_mode)) {
        // The data rows take the place of the password rows, which are hidden before them.
        m_dataRows = &addInputRows(*title);
        const CustomizationDocument& document = m_app.document();
        for (int index = 0; index < m_shownDataFields; ++index) {
            // The index stays within the document's signatureFields because the row count was
            // limited to 8. A negative maximum length counts as 0.
            m_dataFields.push_back(
                m_dataRows
                    ->add({.label = catalogue.label(dataFieldLabelKey(index)).text,
                           .labelId = enterparameterscontrol::dataLabel(index),
                           .fieldId = enterparameterscontrol::dataField(index),
                           .maxLength = std::max(
                               0, document.signatureFields[static_cast<size_t>(index)].maxLength),
                           .digitsOnly = true})
                    .field);
        }
        m_dataRows->setVisible(false);
    }

    // Queued rather than called, so the layout is complete and the event loop is running before
    // the first stage opens messages or results.
    if (!m_usesPassword) {
        QMetaObject::invokeMethod(this, &EnterParametersView::runWithoutPassword,
                                  Qt::QueuedConnection);
    }
}

int EnterParametersView::dataContentHeight() const {
    // Needs the data rows, which exist only in the signature modes. With the last row ending at
    // 200, the content height is 232.
    return m_dataRows->bottom() + dataStageBottomMargin;
}

void EnterParametersView::relayoutScreen() {
    InputScreen::relayoutScreen();
    // The base class lays out first, as the scroll range is taken from the bottom of the rows. The
    // flag also keeps modes without data rows, where m_dataRows is null, out of this branch.
    if (m_dataStage) {
        setUpScrolling(dataContentHeight());
        showScrollBar();
    }
}

void EnterParametersView::runWithoutPassword() {
    next();
    // Without a password the user only sees what the computation shows.
    if (!hasDataStage(m_mode)) {
        // Also closes after a failure that handleFailure would leave open, since there is no
        // password field in which to try again.
        finish(endcode::left);
    }
}

void EnterParametersView::next() {
    if (m_dataStage) {
        nextDataStage();
    } else {
        nextPasswordStage();
    }
}

void EnterParametersView::nextPasswordStage() {
    const TokenSettings settings = m_app.tokenStore().settings();
    // Without a field the typed text is empty, and operationPassword puts the built-in password in
    // its place.
    const QString typed = m_passwordField != nullptr ? m_passwordField->text() : QString();
    const QString password = operationPassword(settings, typed);
    // The built-in password goes through the same checks as a typed one.
    if (const std::optional<QString> message =
            passwordMessage(password, m_minPasswordLength, environment().catalogue)) {
        showScreenMessage(*message);
        focusFirstField();
        return;
    }

    TokenOperations& operations = m_app.tokenOperations();
    switch (m_mode) {
    case EnterMode::Otp:
    case EnterMode::EBanking: {
        GeneratedCode code;
        const int result = operations.generateOtp(password, code);
        if (!operationSucceeded(EnterOperation::Otp, result)) {
            handleFailure(EnterOperation::Otp, result);
            return;
        }
        // A one-time password covers no data, so the fields are passed empty.
        presentCode(code, DataFields{});
        finish(endcode::left);
        return;
    }
    case EnterMode::TokenInfo: {
        TokenInformation info;
        const int result = operations.getTokenInfo(password, info);
        if (!operationSucceeded(EnterOperation::TokenInfo, result)) {
            handleFailure(EnterOperation::TokenInfo, result);
            return;
        }
        // The token's state is read again after the operation. A token that needs activation shows
        // no information, and the screen closes either way.
        if (!m_app.tokenStore().settings().needsActivation()) {
            openTokenInformation(info);
        }
        finish(endcode::left);
        return;
    }
    case EnterMode::Signature:
    case EnterMode::ESignature: {
        const int result = operations.verifyPassword(password);
        if (!operationSucceeded(EnterOperation::VerifyPassword, result)) {
            handleFailure(EnterOperation::VerifyPassword, result);
            return;
        }
        // Kept before enterDataStage clears the field. Each signature attempt in the data stage
        // passes it to generateSignature, so the user types it only once.
        m_acceptedPassword = password;
        enterDataStage();
        return;
    }
    }
}

void EnterParametersView::enterDataStage() {
    // The rows and the field are created together, so this one test covers both.
    if (m_passwordRows != nullptr) {
        m_passwordField->clear();
        m_passwordRows->setVisible(false);
    }
    m_dataRows->setVisible(true);
    // Set before the focus moves, because firstField() chooses by this flag. From here on next()
    // and relayoutScreen() also work on the data stage.
    m_dataStage = true;
    setUpScrolling(dataContentHeight());
    showScrollBar();
    focusFirstField();
}

void EnterParametersView::nextDataStage() {
    QStringList texts;
    // The texts are gathered in row order, so index 2 is the third field in the texts, in the
    // values and in m_dataFields. That lets the problem's index find the field to focus.
    for (const InputField* field : m_dataFields) {
        texts.append(field->text());
    }
    const DataFields values = dataFieldValues(texts);
    if (const std::optional<DataFieldProblem> problem =
            firstShortDataField(values, m_shownDataFields, m_app.document())) {
        showScreenMessage(problem->message);
        m_dataFields[static_cast<size_t>(problem->field)]->setFocus();
        return;
    }
    GeneratedCode code;
    const int result = m_app.tokenOperations().generateSignature(m_acceptedPassword, values, code);
    // Unless handleFailure closes the screen, the data stage stays as it is and Next signs the
    // entered values again.
    if (!operationSucceeded(EnterOperation::Signature, result)) {
        handleFailure(EnterOperation::Signature, result);
        return;
    }
    // Presents the same cut values that were signed, not the raw texts of the fields.
    presentCode(code, values);
    finish(endcode::left);
}

void EnterParametersView::presentCode(const GeneratedCode& code, const DataFields& values) {
    // The token information has no result mode, so there would be nothing to present.
    const std::optional<ResultMode> mode = resultModeOf(m_mode);
    if (!mode) {
        return;
    }
    const TokenStore& store = m_app.tokenStore();
    const TokenSettings settings = store.settings();
    ResultCode result;
    result.code = code.response;
    result.hostCode = code.hostCode;
    result.dataFields = values;
    result.dataFieldCount = settings.dataFieldCount();
    const ShowResultMessage show =
        resultMessageOn(environment(), settings.resultDisplayMilliseconds(), this);
    // The callback wraps the plain one so that the end of each result message is also passed to
    // noteNestedEnd, while presentResult still receives the end code.
    const std::optional<LinkAddress> notOpened = presentResult(
        *mode, result, resultTokenValues(*mode, store), m_app.document(), m_app.clipboard(),
        m_app.linkOpener(), [this, &show](const ResultMessage& message) {
            const int endCode = show(message);
            noteNestedEnd(endCode);
            return endCode;
        });
    // A link that did not open is reported, but not while the system is closing the screens, when
    // another message would only get in the way.
    if (notOpened && !closedBySystem()) {
        showScreenMessage(linkFailureText(environment().catalogue, *notOpened));
    }
}

void EnterParametersView::openTokenInformation(const TokenInformation& info) {
    VelotrixInfoView view(m_app, this);
    view.setTokenInformation(info);
    noteNestedEnd(view.exec());
}

void EnterParametersView::handleFailure(EnterOperation operation, int result) {
    showScreenMessage(resultMessage(result, environment().catalogue, m_app.tokenStore()));
    // Read after the operation, because the failure itself can leave the token needing activation.
    const bool unusable = m_app.tokenStore().settings().needsActivation();
    if (closesAfterFailure(operation, result, unusable)) {
        finish(endcode::left);
        return;
    }
    // Only the password stage moves the focus back to its first field; in the data stage
    // handleFailure leaves it alone.
    if (!m_dataStage) {
        focusFirstField();
    }
}

void EnterParametersView::showScreenMessage(const QString& text) {
    const EnterModeEntries entries = enterModeEntries(m_mode);
    noteNestedEnd(showMessage(
        environment(), screenMessage(environment().catalogue, entries.title, entries.image, text),
        this));
}

QWidget* EnterParametersView::firstField() const {
    if (m_dataStage) {
        return m_dataFields.empty() ? nullptr : m_dataFields.front();
    }
    // Null when the token uses no password, as the first stage then has no field to focus.
    return m_passwordField;
}

} // namespace velotrix
