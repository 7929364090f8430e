#include "screens/token/EnterParametersView.h"

#include "online/Links.h"
#include "online/ResultLinks.h"
#include "screens/FormControls.h"
#include "screens/FormRows.h"
#include "screens/ResultPresentation.h"
#include "screens/ResultView.h"
#include "screens/ScreenMessages.h"
#include "screens/token/VelotrixInfoView.h"
#include "shell/Application.h"
#include "store/ResultMessage.h"
#include "store/TokenSettings.h"
#include "ui/InputField.h"
#include "ui/StaticText.h"
#include "ui/TitleBar.h"

#include <QStringList>
#include <algorithm>

namespace velotrix {

namespace {

constexpr int focusDelayMilliseconds = 500;
// The scroll range of the data stage ends this far below the last data row.
constexpr int dataStageBottomMargin = 32;

} // namespace

EnterParametersView::EnterParametersView(Application& app, EnterMode mode, QWidget* parent)
    : ScreenBase(ScreenId::EnterParametersView, app.screenEnvironment(), parent), m_app(app),
      m_mode(mode) {
    const TokenSettings settings = app.tokenStore().settings();
    m_usesPassword = settings.usesPassword();
    m_minPasswordLength = settings.minPasswordLength();
    m_shownDataFields = shownDataFieldCount(settings.dataFieldCount());
    m_focusTimer.setSingleShot(true);
    m_focusTimer.setInterval(focusDelayMilliseconds);
    connect(&m_focusTimer, &QTimer::timeout, this, &EnterParametersView::focusFirstInput);
}

EnterParametersView::~EnterParametersView() {
    m_acceptedPassword.fill(QChar(u'\0'));
}

void EnterParametersView::layoutScreen() {
    const ScreenEnvironment& env = environment();
    const CustomCatalog& catalogue = env.catalogue;
    const EnterModeEntries entries = enterModeEntries(m_mode);
    const TitleBar* title =
        createTitleBar(catalogue.text(entries.title), catalogue.image(entries.image),
                       catalogue.builtinPicture(entries.image));
    createSoftKeyBar(2);
    addCommand(command::back, 0);
    addCommand(command::next, 1);

    const int width = env.clientSize.width();
    const int labelHeight = env.styles.height(StyleSlot::Label);
    const int fieldHeight = env.styles.height(StyleSlot::TextField);
    if (m_usesPassword) {
        const FormRow row = formRows(width, title->height(), labelHeight, fieldHeight, 1).front();
        m_passwordLabel = addLabelText(
            *this, catalogue.label(LabelKey::EnterParametersViewLabelPasswordSectionTitle).text,
            row.label, enterparameterscontrol::passwordLabel);
        m_passwordField = addInputField(*this, row.field, enterparameterscontrol::passwordField,
                                        *m_passwordLabel);
        m_passwordField->setMasked(true);
        m_passwordField->setLengthLimit(static_cast<int>(passwordWidth));
    }
    if (hasDataStage(m_mode)) {
        // The data rows take the place of the password rows, which are hidden before them.
        const std::vector<FormRow> rows =
            formRows(width, title->height(), labelHeight, fieldHeight, m_shownDataFields);
        const CustomizationDocument& document = m_app.document();
        for (int index = 0; index < m_shownDataFields; ++index) {
            const FormRow& row = rows[static_cast<size_t>(index)];
            StaticText* label = addLabelText(*this, catalogue.label(dataFieldLabelKey(index)).text,
                                             row.label, enterparameterscontrol::dataLabel(index));
            InputField* field =
                addInputField(*this, row.field, enterparameterscontrol::dataField(index), *label);
            field->allowDigitsOnly();
            field->setLengthLimit(
                std::max(0, document.signatureFields[static_cast<size_t>(index)].maxLength));
            label->hide();
            field->hide();
            m_dataLabels.push_back(label);
            m_dataFields.push_back(field);
        }
        m_dataContentHeight = rows.back().field.bottom() + 1 + dataStageBottomMargin;
    }

    if (!m_usesPassword) {
        QMetaObject::invokeMethod(this, &EnterParametersView::runWithoutPassword,
                                  Qt::QueuedConnection);
        if (!hasDataStage(m_mode)) {
            return;
        }
    }
    m_focusTimer.start();
}

void EnterParametersView::runWithoutPassword() {
    next();
    // Without a password the user only sees what the computation shows.
    if (!hasDataStage(m_mode)) {
        finish();
    }
}

void EnterParametersView::handleCommand(int commandId) {
    if (m_finished) {
        return;
    }
    switch (commandId) {
    case command::next:
        next();
        break;
    case command::back:
        finish();
        break;
    default:
        break;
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
    const QString typed = m_passwordField != nullptr ? m_passwordField->text() : QString();
    const QString password = operationPassword(settings, typed);
    if (const std::optional<QString> message =
            passwordMessage(password, m_minPasswordLength, environment().catalogue)) {
        showScreenMessage(*message);
        focusFirstInput();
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
        presentCode(code, DataFields{});
        finish();
        return;
    }
    case EnterMode::TokenInfo: {
        TokenInformation info;
        const int result = operations.getTokenInfo(password, info);
        if (!operationSucceeded(EnterOperation::TokenInfo, result)) {
            handleFailure(EnterOperation::TokenInfo, result);
            return;
        }
        if (!m_app.tokenStore().settings().needsActivation()) {
            openTokenInformation(info);
        }
        finish();
        return;
    }
    case EnterMode::Signature:
    case EnterMode::ESignature: {
        const int result = operations.verifyPassword(password);
        if (!operationSucceeded(EnterOperation::VerifyPassword, result)) {
            handleFailure(EnterOperation::VerifyPassword, result);
            return;
        }
        m_acceptedPassword = password;
        enterDataStage();
        return;
    }
    }
}

void EnterParametersView::enterDataStage() {
    if (m_passwordField != nullptr) {
        m_passwordField->clear();
        m_passwordField->hide();
        m_passwordLabel->hide();
    }
    for (size_t index = 0; index < m_dataFields.size(); ++index) {
        m_dataLabels[index]->show();
        m_dataFields[index]->show();
    }
    m_dataStage = true;
    setUpScrolling(m_dataContentHeight);
    showScrollBar();
    focusFirstInput();
}

void EnterParametersView::nextDataStage() {
    QStringList texts;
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
    if (!operationSucceeded(EnterOperation::Signature, result)) {
        handleFailure(EnterOperation::Signature, result);
        return;
    }
    presentCode(code, values);
    finish();
}

void EnterParametersView::presentCode(const GeneratedCode& code, const DataFields& values) {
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
    const std::optional<LinkAddress> notOpened = presentResult(
        *mode, result, resultTokenValues(*mode, store), m_app.document(), m_app.clipboard(),
        m_app.linkOpener(), [this, &show](const ResultMessage& message) {
            const int endCode = show(message);
            noteNestedEnd(endCode);
            return endCode;
        });
    if (notOpened && !m_closedBySystem) {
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
    const bool unusable = m_app.tokenStore().settings().needsActivation();
    if (closesAfterFailure(operation, result, unusable)) {
        finish();
        return;
    }
    if (!m_dataStage) {
        focusFirstInput();
    }
}

void EnterParametersView::showScreenMessage(const QString& text) {
    const EnterModeEntries entries = enterModeEntries(m_mode);
    noteNestedEnd(showMessage(
        environment(), screenMessage(environment().catalogue, entries.title, entries.image, text),
        this));
}

void EnterParametersView::focusFirstInput() {
    m_focusTimer.stop();
    if (m_dataStage) {
        if (!m_dataFields.empty()) {
            m_dataFields.front()->setFocus();
        }
    } else if (m_passwordField != nullptr) {
        m_passwordField->setFocus();
    }
}

void EnterParametersView::noteNestedEnd(int endCode) {
    m_closedBySystem = m_closedBySystem || endCode == endcode::closed;
}

void EnterParametersView::finish() {
    if (m_finished || m_closedBySystem) {
        return;
    }
    m_finished = true;
    m_focusTimer.stop();
    endScreen(endcode::left);
}

} // namespace velotrix
